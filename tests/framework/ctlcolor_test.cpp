// Colour requests: all WM_CTLCOLOR* messages reach one handler with their
// kind; the default handling offers the request back to the control first.
#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "framework/framework.h"
#include "test_support.h"

namespace {

// Both colours differ from the RGB(1, 2, 3) that Ask puts into the device context first, so
// reading WHITE back shows that the label's handler ran on that same context.
constexpr COLORREF MAROON = RGB(128, 0, 0);
constexpr COLORREF WHITE = RGB(255, 255, 255);

// A static that answers reflected colour requests with a maroon brush.
class CReflectingLabel : public CStatic {
public:
    // The brush is made with the object, so its handle can still be compared after the dialog's
    // window has gone.
    CReflectingLabel() { m_brush.Attach(::CreateSolidBrush(MAROON)); }

    CBrush m_brush;
    std::vector<UINT> m_kinds;  // the kinds of the requests it answered

protected:
    // The colours are set on the caller's device context, which is how Ask can see them
    // afterwards, while the brush travels back as the return value.
    HBRUSH CtlColor(CDC* pDC, UINT nCtlColor) {
        m_kinds.push_back(nCtlColor);
        pDC->SetTextColor(WHITE);
        pDC->SetBkColor(MAROON);
        return m_brush;
    }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CReflectingLabel, CStatic)
    ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

class CColorDialog : public CStepDialog {
public:
    // Blue rather than the label's maroon, and a separate handle, so the brush a request returns
    // tells which side answered it.
    CColorDialog() { m_ownBrush.Attach(::CreateSolidBrush(RGB(0, 0, 255))); }

    struct Request {
        int id;
        UINT kind;
        // Needed by Contains and by the comparison of whole request vectors, where both the
        // control and the kind must match.
        bool operator==(const Request& other) const { return id == other.id && kind == other.kind; }
    };

    CReflectingLabel m_label;
    CBrush m_ownBrush;
    bool m_answerLabelItself = false;  // answer the label's requests without the default handling
    std::vector<Request> m_requests;

    // The child controls exist once the dialog is being initialised, which is why the label is
    // subclassed here and not in the constructor.
    BOOL OnInitDialog() override {
        CStepDialog::OnInitDialog();
        m_label.SubclassDlgItem(IDC_TEST_LABEL, this);
        return TRUE;
    }

    // Shows the dialog and repaints control `id` at once; returns the requests it made.
    std::vector<Request> Repaint(int id) {
        ::ShowWindow(m_hWnd, SW_SHOWNORMAL);
        ::UpdateWindow(m_hWnd);
        // Showing and updating the window may already have raised colour requests. Both logs are
        // emptied after that, so only the forced redraw counts; RDW_UPDATENOW makes it paint
        // before the call returns, so the log is filled by then.
        m_requests.clear();
        m_label.m_kinds.clear();
        ::RedrawWindow(::GetDlgItem(m_hWnd, id), nullptr, nullptr,
                       RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        return m_requests;
    }

    // Sends a colour request of control `id` to the dialog; returns the brush.
    HBRUSH Ask(UINT message, int id, COLORREF* textColor = nullptr) {
        HWND control = ::GetDlgItem(m_hWnd, id);
        HDC dc = ::GetDC(control);
        ::SetTextColor(dc, RGB(1, 2, 3));
        // These messages carry the device context in wParam and the control's handle in lParam,
        // and their result is the brush. SendMessage returns only after the handlers have run.
        auto brush = reinterpret_cast<HBRUSH>(
            SendMessage(message, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(control)));
        // Must be read before the context is released.
        if (textColor != nullptr) *textColor = ::GetTextColor(dc);
        ::ReleaseDC(control, dc);
        return brush;
    }

protected:
    // The request is logged before anyone answers it, so m_requests also holds those the dialog
    // answers itself. The early return skips the base handling, the route by which the label gets
    // asked, and so leaves the label's m_kinds untouched.
    HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
        m_requests.push_back({pWnd->GetDlgCtrlID(), nCtlColor});
        if (m_answerLabelItself && pWnd->GetDlgCtrlID() == IDC_TEST_LABEL) return m_ownBrush;
        return CStepDialog::OnCtlColor(pDC, pWnd, nCtlColor);
    }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CColorDialog, CStepDialog)
    ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

std::ostream& operator<<(std::ostream& out, const CColorDialog::Request& request) {
    return out << "{id " << request.id << ", kind " << request.kind << "}";
}

// Looks for membership rather than equality, since one repaint may raise more requests than the
// one wanted.
bool Contains(const std::vector<CColorDialog::Request>& requests, CColorDialog::Request wanted) {
    for (const auto& request : requests) {
        if (request == wanted) return true;
    }
    return false;
}

std::string Describe(const std::vector<CColorDialog::Request>& requests) {
    std::ostringstream out;
    out << "requests made:";
    for (const auto& request : requests) out << " " << request;
    return out.str();
}

TEST(CtlColor, LabelAnswersWhenTheParentPassesTheRequestOn) {
    CColorDialog dialog;
    std::vector<CColorDialog::Request> requests;
    std::vector<UINT> answered;
    HBRUSH brush = nullptr;
    COLORREF textColor = 0;
    // The step runs while the dialog is open and must end it, or DoModal would not return. Results
    // are copied to locals and checked afterwards.
    dialog.m_step = [&](CStepDialog&) {
        requests = dialog.Repaint(IDC_TEST_LABEL);
        // Copied before Ask, which would add a further kind, so this holds only what the repaint
        // caused.
        answered = dialog.m_label.m_kinds;
        brush = dialog.Ask(WM_CTLCOLORSTATIC, IDC_TEST_LABEL, &textColor);
        dialog.EndDialog(IDOK);
    };
    EXPECT_EQ(IDOK, dialog.DoModal());
    EXPECT_TRUE(Contains(requests, {IDC_TEST_LABEL, CTLCOLOR_STATIC})) << Describe(requests);
    // Without this check the loop below would pass on an empty list.
    ASSERT_FALSE(answered.empty());
    for (UINT kind : answered) EXPECT_EQ(static_cast<UINT>(CTLCOLOR_STATIC), kind);
    EXPECT_EQ(static_cast<HBRUSH>(dialog.m_label.m_brush), brush);
    EXPECT_EQ(WHITE, textColor);
}

TEST(CtlColor, LabelIsNotAskedWhenTheParentAnswersItself) {
    CColorDialog dialog;
    dialog.m_answerLabelItself = true;
    std::vector<CColorDialog::Request> requests;
    // Starts non-empty, so finding it empty later proves that the step ran and copied the label's
    // log.
    std::vector<UINT> answered{999};
    HBRUSH brush = nullptr;
    dialog.m_step = [&](CStepDialog&) {
        requests = dialog.Repaint(IDC_TEST_LABEL);
        brush = dialog.Ask(WM_CTLCOLORSTATIC, IDC_TEST_LABEL);
        answered = dialog.m_label.m_kinds;
        dialog.EndDialog(IDOK);
    };
    EXPECT_EQ(IDOK, dialog.DoModal());
    EXPECT_TRUE(Contains(requests, {IDC_TEST_LABEL, CTLCOLOR_STATIC})) << Describe(requests);
    EXPECT_TRUE(answered.empty());
    EXPECT_EQ(static_cast<HBRUSH>(dialog.m_ownBrush), brush);
}

TEST(CtlColor, ControlWithoutAnAnswerGetsThePlatformDefault) {
    CColorDialog dialog;
    HBRUSH brush = nullptr;
    HBRUSH platform = nullptr;
    COLORREF textColor = 0;
    COLORREF platformTextColor = 0;
    // Starts as true so that a step that never ran cannot pass the final check.
    bool labelAsked = true;
    dialog.m_step = [&](CStepDialog& self) {
        dialog.m_label.m_kinds.clear();
        brush = dialog.Ask(WM_CTLCOLORSTATIC, IDC_TEST_PLAIN, &textColor);
        labelAsked = !dialog.m_label.m_kinds.empty();
        HWND plain = ::GetDlgItem(self.m_hWnd, IDC_TEST_PLAIN);
        // The expected answer comes from asking the default window procedure directly, with a
        // context given the same starting text colour as in Ask, so brush and colour can be
        // compared like for like.
        HDC dc = ::GetDC(plain);
        ::SetTextColor(dc, RGB(1, 2, 3));
        platform = reinterpret_cast<HBRUSH>(::DefWindowProcA(self.m_hWnd, WM_CTLCOLORSTATIC,
                                                             reinterpret_cast<WPARAM>(dc),
                                                             reinterpret_cast<LPARAM>(plain)));
        platformTextColor = ::GetTextColor(dc);
        ::ReleaseDC(plain, dc);
        dialog.EndDialog(IDOK);
    };
    EXPECT_EQ(IDOK, dialog.DoModal());
    // Rules out a match between two null brushes in the next check.
    EXPECT_NE(nullptr, brush);
    EXPECT_EQ(platform, brush);
    EXPECT_EQ(platformTextColor, textColor);
    EXPECT_FALSE(labelAsked);
}

// Windows sends WM_CTLCOLORSTATIC, not WM_CTLCOLOREDIT, for an edit control that is read-only.
TEST(CtlColor, ReadOnlyEditAsksAsAStaticAndAnEditAsAnEdit) {
    CColorDialog dialog;
    std::vector<CColorDialog::Request> readOnly;
    std::vector<CColorDialog::Request> editable;
    dialog.m_step = [&](CStepDialog&) {
        readOnly = dialog.Repaint(IDC_TEST_READONLY);
        editable = dialog.Repaint(IDC_TEST_EDIT);
        dialog.EndDialog(IDOK);
    };
    EXPECT_EQ(IDOK, dialog.DoModal());
    EXPECT_TRUE(Contains(readOnly, {IDC_TEST_READONLY, CTLCOLOR_STATIC})) << Describe(readOnly);
    EXPECT_FALSE(Contains(readOnly, {IDC_TEST_READONLY, CTLCOLOR_EDIT})) << Describe(readOnly);
    EXPECT_TRUE(Contains(editable, {IDC_TEST_EDIT, CTLCOLOR_EDIT})) << Describe(editable);
}

TEST(CtlColor, EveryKindIsFoldedIntoTheOneHandlerAndReflected) {
    CColorDialog dialog;
    std::vector<HBRUSH> brushes;
    dialog.m_step = [&](CStepDialog&) {
        dialog.m_requests.clear();
        // The seven messages have consecutive values, and each kind is the message's distance from
        // WM_CTLCOLORMSGBOX: WM_CTLCOLORSTATIC is 0x138 - 0x132 = 6, which is CTLCOLOR_STATIC. All
        // go to the same label, so the kind has to come from the message and not from the
        // control's class.
        for (UINT message = WM_CTLCOLORMSGBOX; message <= WM_CTLCOLORSTATIC; ++message) {
            brushes.push_back(dialog.Ask(message, IDC_TEST_LABEL));
        }
        dialog.EndDialog(IDOK);
    };
    EXPECT_EQ(IDOK, dialog.DoModal());
    // Comparing whole vectors also checks the order and that no request was logged twice.
    const std::vector<CColorDialog::Request> expected{
        {IDC_TEST_LABEL, CTLCOLOR_MSGBOX},  {IDC_TEST_LABEL, CTLCOLOR_EDIT},
        {IDC_TEST_LABEL, CTLCOLOR_LISTBOX}, {IDC_TEST_LABEL, CTLCOLOR_BTN},
        {IDC_TEST_LABEL, CTLCOLOR_DLG},     {IDC_TEST_LABEL, CTLCOLOR_SCROLLBAR},
        {IDC_TEST_LABEL, CTLCOLOR_STATIC}};
    EXPECT_EQ(expected, dialog.m_requests);
    EXPECT_EQ((std::vector<UINT>{0, 1, 2, 3, 4, 5, 6}), dialog.m_label.m_kinds);
    for (HBRUSH brush : brushes) EXPECT_EQ(static_cast<HBRUSH>(dialog.m_label.m_brush), brush);
}

}  // namespace
