// GDI ownership: a wrapper deletes what it holds exactly once, at DeleteObject
// or at its destruction, and never what it gave up or no longer holds.
//
// Under Wine the process's GDI object count (GetGuiResources) is not kept,
// and a stale handle fails harmlessly, so deletions are counted where they
// happen: the executable's import of DeleteObject is pointed at a counter
// for the test's duration (the layer is linked into this executable).
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "framework/framework.h"

extern "C" {
// The import table slot that the loader fills with the address of DeleteObject. Calls through it
// follow whatever pointer it holds. C linkage keeps the name undecorated so that it matches the
// linker's symbol.
extern BOOL(WINAPI* __imp_DeleteObject)(HGDIOBJ);
}

namespace {

// Keyed by handle value and shared by all counters. It stays filled after a counter is gone, until
// the next constructor clears it.
std::map<HGDIOBJ, int> s_deletions;
BOOL(WINAPI* s_platformDeleteObject)(HGDIOBJ) = nullptr;

// Counts before forwarding, so a call that fails, such as a second delete of the same handle, is
// counted as well.
BOOL WINAPI CountingDeleteObject(HGDIOBJ object) {
    ++s_deletions[object];
    return s_platformDeleteObject(object);
}

// Counts every DeleteObject of this executable while it exists.
class DeletionCounter {
public:
    DeletionCounter() {
        s_deletions.clear();
        // Must be saved before the swap, or CountingDeleteObject would forward to itself without
        // end. For the same reason only one counter may exist at a time.
        s_platformDeleteObject = __imp_DeleteObject;
        Swap(&CountingDeleteObject);
    }
    ~DeletionCounter() { Swap(s_platformDeleteObject); }
    // A copy would restore the import a second time from its own destructor, possibly in the
    // middle of another count.
    DeletionCounter(const DeletionCounter&) = delete;
    DeletionCounter& operator=(const DeletionCounter&) = delete;

    // Tests for the key first, because operator[] would insert a zero entry and a later check that
    // the map is empty would fail.
    static int Of(HGDIOBJ object) { return s_deletions.count(object) ? s_deletions[object] : 0; }

private:
    // The page holding the import slot may be read-only, so it is made writable for the one
    // assignment and then given its former protection. The second call needs a valid place for the
    // old value, hence the reused variable.
    static void Swap(BOOL(WINAPI* target)(HGDIOBJ)) {
        DWORD protection = 0;
        ::VirtualProtect(&__imp_DeleteObject, sizeof __imp_DeleteObject, PAGE_READWRITE,
                         &protection);
        __imp_DeleteObject = target;
        ::VirtualProtect(&__imp_DeleteObject, sizeof __imp_DeleteObject, protection, &protection);
    }
};

// GetObjectType returns 0 for a handle that is not a live GDI object.
bool Alive(HGDIOBJ object) { return ::GetObjectType(object) != 0; }

// Proves the counter itself: if the wrapper's deletions bypassed the import slot, the zero counts
// expected elsewhere would mean nothing.
TEST(CGdiObject, CounterSeesTheLayersDeletions) {
    DeletionCounter counter;
    HBRUSH brush = ::CreateSolidBrush(RGB(1, 2, 3));
    {
        CBrush wrapper;
        wrapper.Attach(brush);
    }
    EXPECT_EQ(1, DeletionCounter::Of(brush));
}

enum class Step { AttachFirst, AttachSecond, Detach, Delete, Destroy };

struct Row {
    std::vector<Step> steps;
    int firstDeletions;   // how often the first brush is deleted in all
    int secondDeletions;  // and the second
};

std::string Name(const std::vector<Step>& steps) {
    // Indexed by the value of Step, so the order here must follow the enumerators. Attach first
    // and destroy give "attach first, destroy".
    static const char* const names[] = {"attach first", "attach second", "detach", "delete",
                                        "destroy"};
    std::string name;
    for (Step step : steps) name += (name.empty() ? "" : ", ") + std::string(names[int(step)]);
    return name;
}

TEST(CGdiObject, AttachDeleteDestroyInEveryOrderDeleteOnce) {
    using S = Step;
    // Destroy comes last in each row, since a later step would use an empty optional. With both
    // brushes attached in turn, the second Attach deletes the first brush and the destruction
    // deletes the second, which gives 1 and 1.
    const Row rows[] = {
        {{S::AttachFirst, S::Destroy}, 1, 0},
        {{S::AttachFirst, S::Delete, S::Destroy}, 1, 0},
        {{S::AttachFirst, S::Delete, S::Delete, S::Destroy}, 1, 0},
        {{S::AttachFirst, S::Detach, S::Destroy}, 0, 0},
        {{S::AttachFirst, S::Detach, S::Delete, S::Destroy}, 0, 0},
        {{S::AttachFirst, S::AttachSecond, S::Destroy}, 1, 1},
        {{S::AttachFirst, S::Delete, S::AttachSecond, S::Destroy}, 1, 1},
        {{S::AttachFirst, S::AttachFirst, S::Destroy}, 1, 0},  // the same again: kept
        {{S::Delete, S::Destroy}, 0, 0},
        {{S::Destroy}, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(Name(row.steps));
        DeletionCounter counter;
        // Both brushes exist from the start, so their handles differ and the counts cannot mix.
        HBRUSH first = ::CreateSolidBrush(RGB(10, 20, 30));
        HBRUSH second = ::CreateSolidBrush(RGB(40, 50, 60));
        // The optional makes destruction a step like the others, with reset() running the
        // destructor at a chosen point.
        std::optional<CBrush> wrapper;
        wrapper.emplace();
        for (Step step : row.steps) {
            switch (step) {
                case S::AttachFirst:
                    EXPECT_TRUE(wrapper->Attach(first));
                    break;
                case S::AttachSecond:
                    EXPECT_TRUE(wrapper->Attach(second));
                    break;
                case S::Detach:
                    wrapper->Detach();
                    break;
                case S::Delete:
                    wrapper->DeleteObject();
                    break;
                case S::Destroy:
                    wrapper.reset();
                    break;
            }
            if (wrapper) {
                // The wrapper holds a live object or nothing.
                EXPECT_TRUE(wrapper->m_hObject == nullptr || Alive(wrapper->m_hObject));
                EXPECT_EQ(wrapper->m_hObject, wrapper->GetSafeHandle());
            }
        }
        EXPECT_EQ(row.firstDeletions, DeletionCounter::Of(first));
        EXPECT_EQ(row.secondDeletions, DeletionCounter::Of(second));
        // Cross-checks the count against the system: a brush with no counted deletion must still
        // be alive, and a deleted one must not.
        EXPECT_EQ(row.firstDeletions == 0, Alive(first));
        EXPECT_EQ(row.secondDeletions == 0, Alive(second));
        // Frees what the wrapper gave up or never held. This follows the checks because the
        // counter is still active.
        if (Alive(first)) ::DeleteObject(first);
        if (Alive(second)) ::DeleteObject(second);
    }
}

TEST(CGdiObject, DeleteObjectReportsWhetherItHeldOne) {
    CBrush brush;
    EXPECT_FALSE(brush.DeleteObject());
    brush.Attach(::CreateSolidBrush(RGB(1, 1, 1)));
    EXPECT_TRUE(brush.DeleteObject());
    EXPECT_EQ(nullptr, brush.m_hObject);
    EXPECT_FALSE(brush.DeleteObject());
}

TEST(CGdiObject, FontAndBrushGiveTheirHandles) {
    DeletionCounter counter;
    HFONT font =
        ::CreateFontA(0, 0, 0, 0, FW_BOLD, 1, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                      CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "Arial");
    HBRUSH solid = ::CreateSolidBrush(RGB(128, 0, 0));
    {
        CFont figureFont;
        CBrush brush;
        figureFont.Attach(font);
        brush.Attach(solid);
        EXPECT_EQ(font, static_cast<HFONT>(figureFont));
        EXPECT_EQ(solid, static_cast<HBRUSH>(brush));
        // The wrapper is passed straight to the platform call and converts to its handle.
        EXPECT_EQ(OBJ_FONT, ::GetObjectType(figureFont));
        EXPECT_EQ(OBJ_BRUSH, ::GetObjectType(brush));
    }
    EXPECT_EQ(1, DeletionCounter::Of(font));
    EXPECT_EQ(1, DeletionCounter::Of(solid));
    EXPECT_FALSE(Alive(font));
    EXPECT_FALSE(Alive(solid));
}

TEST(CDC, SetsColoursOfTheBorrowedContextAndDeletesNothing) {
    DeletionCounter counter;
    HDC screen = ::GetDC(nullptr);
    HDC memory = ::CreateCompatibleDC(screen);
    ::SetTextColor(memory, RGB(1, 2, 3));
    ::SetBkColor(memory, RGB(4, 5, 6));
    {
        CDC dc(memory);
        EXPECT_EQ(memory, dc.GetSafeHdc());
        // The setters return the previous colour, here the one set on the context just before.
        EXPECT_EQ(RGB(1, 2, 3), dc.SetTextColor(RGB(255, 255, 255)));
        EXPECT_EQ(RGB(4, 5, 6), dc.SetBkColor(RGB(128, 0, 0)));
    }
    EXPECT_EQ(RGB(255, 255, 255), ::GetTextColor(memory));
    EXPECT_EQ(RGB(128, 0, 0), ::GetBkColor(memory));
    // The counter sees DeleteObject only, so the object type is what shows that the wrapper did
    // not delete the context.
    EXPECT_EQ(OBJ_MEMDC, ::GetObjectType(memory));
    EXPECT_TRUE(s_deletions.empty());
    ::DeleteDC(memory);
    ::ReleaseDC(nullptr, screen);
}

}  // namespace
