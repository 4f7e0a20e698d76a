// Message maps. Each class that declares one has a static table of entries,
// chained to its base class's table; dispatch walks the tables from the
// object's own class towards CCmdTarget and the first matching entry wins, so
// a derived class overrides a base entry by listing the same message again.
//
//   class CMyDlg : public CDialog {
//       ...
//       void OnSysCommand(UINT nID, LPARAM lParam);
//       void OnCalculate();
//       HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
//       DECLARE_MESSAGE_MAP()
//   };
//
//   BEGIN_MESSAGE_MAP(CMyDlg, CDialog)
//       ON_WM_SYSCOMMAND()
//       ON_BN_CLICKED(IDC_CALCULATE, OnCalculate)
//       ON_WM_CTLCOLOR()
//   END_MESSAGE_MAP()
//
// A handler is named without '&', bare or qualified (ON_COMMAND(ID_HELP,
// CWinApp::OnHelp)); its signature must match the entry's exactly, or the map
// does not compile.
#pragma once

#include <type_traits>
#include <variant>

#include "framework/platform.h"

class CCmdTarget;
class CDC;
class CWnd;

namespace afx {

// One kind of entry per message the layer routes. Handlers are held as
// members of CCmdTarget; AsHandler converts a class's own handler to that.
struct SysCommandEntry {  // WM_SYSCOMMAND: handler(nID = wParam, lParam)
    void (CCmdTarget::*handler)(UINT, LPARAM);
};
struct QueryDragIconEntry {  // WM_QUERYDRAGICON: the cursor to drag
    HCURSOR (CCmdTarget::*handler)();
};
struct CommandEntry {  // WM_COMMAND with notification `code` from control or command `id`
    UINT code;
    UINT id;
    void (CCmdTarget::*handler)();
};
// WM_CTLCOLORMSGBOX..WM_CTLCOLORSTATIC, folded into one with the kind
// CTLCOLOR_MSGBOX (0)..CTLCOLOR_STATIC (6).
struct CtlColorEntry {
    HBRUSH (CCmdTarget::*handler)(CDC*, CWnd*, UINT);
};
struct CtlColorReflectEntry {  // a child's colour request, offered back to the child
    HBRUSH (CCmdTarget::*handler)(CDC*, UINT);
};
struct DestroyEntry {  // WM_DESTROY
    void (CCmdTarget::*handler)();
};

// std::monostate ends a table.
using MessageEntry = std::variant<std::monostate, SysCommandEntry, QueryDragIconEntry, CommandEntry,
                                  CtlColorEntry, CtlColorReflectEntry, DestroyEntry>;

struct MessageMap {
    const MessageMap* base;       // the base class's table; null for CCmdTarget's
    const MessageEntry* entries;  // ends with std::monostate
};

// The first entry of kind Entry for which matches(entry) holds, from `map` towards its bases.
template <class Entry, class Matches>
const Entry* FindEntry(const MessageMap& map, Matches matches) {
    for (const MessageMap* table = &map; table != nullptr; table = table->base) {
        for (const MessageEntry* e = table->entries; !std::holds_alternative<std::monostate>(*e);
             ++e) {
            const Entry* entry = std::get_if<Entry>(e);
            if (entry != nullptr && matches(*entry)) return entry;
        }
    }
    return nullptr;
}

template <class Entry>
const Entry* FindEntry(const MessageMap& map) {
    return FindEntry<Entry>(map, [](const Entry&) { return true; });
}

// A handler of Class with exactly the signature Signature, as a member of CCmdTarget.
template <class Signature, class Class>
Signature CCmdTarget::*AsHandler(Signature Class::*handler) {
    return static_cast<Signature CCmdTarget::*>(handler);
}

}  // namespace afx

// The root of everything that has a message map: windows and the application.
class CCmdTarget {
public:
    CCmdTarget() = default;
    CCmdTarget(const CCmdTarget&) = delete;
    CCmdTarget& operator=(const CCmdTarget&) = delete;
    virtual ~CCmdTarget() = default;

    // Runs the map's handler of WM_COMMAND (id, code); FALSE when there is none.
    virtual BOOL OnCmdMsg(UINT id, UINT code);

    // The table of the object's own class (chained to its bases).
    virtual const afx::MessageMap& GetMessageMap() const;

protected:
    static const afx::MessageMap& GetThisMessageMap();
};

// clang-format off
#define DECLARE_MESSAGE_MAP()                                \
protected:                                                   \
    static const ::afx::MessageMap& GetThisMessageMap();     \
    const ::afx::MessageMap& GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                    \
    const ::afx::MessageMap& theClass::GetMessageMap() const { return GetThisMessageMap(); }      \
    const ::afx::MessageMap& theClass::GetThisMessageMap() {                                      \
        using ThisClass = theClass;                                                               \
        using TheBaseClass = baseClass;                                                           \
        static const ::afx::MessageEntry entries[] = {
#define END_MESSAGE_MAP()                                                                  \
    ::afx::MessageEntry{}};                                                                \
        static_assert(std::is_base_of_v<TheBaseClass, ThisClass>, "a map chains to a base"); \
        static const ::afx::MessageMap map{&TheBaseClass::GetThisMessageMap(), entries};   \
        return map;                                                                        \
    }

#define AFX_HANDLER(signature, handler) ::afx::AsHandler<signature, ThisClass>(&ThisClass::handler)

#define ON_WM_SYSCOMMAND() ::afx::SysCommandEntry{AFX_HANDLER(void(UINT, LPARAM), OnSysCommand)},
#define ON_WM_QUERYDRAGICON() ::afx::QueryDragIconEntry{AFX_HANDLER(HCURSOR(), OnQueryDragIcon)},
#define ON_WM_CTLCOLOR() ::afx::CtlColorEntry{AFX_HANDLER(HBRUSH(CDC*, CWnd*, UINT), OnCtlColor)},
#define ON_WM_CTLCOLOR_REFLECT() ::afx::CtlColorReflectEntry{AFX_HANDLER(HBRUSH(CDC*, UINT), CtlColor)},
#define ON_WM_DESTROY() ::afx::DestroyEntry{AFX_HANDLER(void(), OnDestroy)},
// A command from a menu, an accelerator or a button's click (notification code 0).
#define ON_COMMAND(id, handler) \
    ::afx::CommandEntry{0u, static_cast<UINT>(id), AFX_HANDLER(void(), handler)},
#define ON_CONTROL(code, id, handler) \
    ::afx::CommandEntry{static_cast<UINT>(code), static_cast<UINT>(id), AFX_HANDLER(void(), handler)},
#define ON_BN_CLICKED(id, handler) ON_CONTROL(BN_CLICKED, id, handler)
#define ON_EN_CHANGE(id, handler) ON_CONTROL(EN_CHANGE, id, handler)
// clang-format on
