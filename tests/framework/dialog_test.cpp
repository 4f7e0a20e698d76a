// Modal dialogs: end codes, binding of controls, the edit's change
// notification, texts of any length, and release of every tie at the end.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "framework/framework.h"
#include "test_support.h"

namespace {

// Counts its end handlers and binds the two edits and the label.
class CBoundDialog : public CStepDialog {
public:
    // DDX_Control ties each wrapper to a window of the dialog. The wrappers outlive the modal run,
    // so a test can still look at their m_hWnd after DoModal and find it null.
    CEdit m_edit;
    CEdit m_readOnly;
    CStatic m_label;
    int m_okCalls = 0;
    int m_cancelCalls = 0;

    // EN_CHANGE of IDC_TEST_EDIT: what the handler saw, one row per call.
    struct Change {
        // True when the notification arrived while WriteEdit was still running, so nested inside
        // its SetWindowText call.
        bool insideWrite;
        std::string text;
    };
    std::vector<Change> m_changes;
    bool m_writing = false;

    // Raises m_writing only around the call. OnEditChange copies the flag into its row, which
    // tells a change raised synchronously by this write from one that comes before or after it.
    void WriteEdit(const char* text) {
        m_writing = true;
        m_edit.SetWindowText(text);
        m_writing = false;
    }

protected:
    void DoDataExchange(CDataExchange* pDX) override {
        CStepDialog::DoDataExchange(pDX);
        DDX_Control(pDX, IDC_TEST_EDIT, m_edit);
        DDX_Control(pDX, IDC_TEST_READONLY, m_readOnly);
        DDX_Control(pDX, IDC_TEST_LABEL, m_label);
    }
    // Counts first, then leaves the closing to the base handler. The count thus shows how many
    // times the handler was entered, whatever the base does next.
    void OnOK() override {
        ++m_okCalls;
        CStepDialog::OnOK();
    }
    void OnCancel() override {
        ++m_cancelCalls;
        CStepDialog::OnCancel();
    }
    // Reads the text through m_edit rather than from the message, so the row also depends on the
    // wrapper being bound. The text is copied because later writes change the control.
    void OnEditChange() {
        CString text;
        m_edit.GetWindowText(text);
        m_changes.push_back({m_writing, text.str()});
    }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CBoundDialog, CStepDialog)
    ON_EN_CHANGE(IDC_TEST_EDIT, OnEditChange)
END_MESSAGE_MAP()

// The ways a modal dialog ends: the step posts one message from inside the
// modal loop, to the dialog or to its focused edit.
TEST(CDialog, EveryWayOutEndsWithItsCodeThroughOneEndHandler) {
    const struct {
        const char* name;
        bool toFocus;  // to the focused control, through the loop's dialog-message handling
        UINT message;
        WPARAM wParam;
        // In the Escape rows 0x00010001 carries a repeat count of 1 in the low word and scan code
        // 1, the Escape key, above it. The command rows pass 0, as no control sent them.
        LPARAM lParam;
        INT_PTR end;
    } ways[] = {
        {"posted IDCANCEL", false, WM_COMMAND, IDCANCEL, 0, IDCANCEL},
        {"Escape in the focused edit", true, WM_KEYDOWN, VK_ESCAPE, 0x00010001, IDCANCEL},
        {"Escape to the dialog", false, WM_KEYDOWN, VK_ESCAPE, 0x00010001, IDCANCEL},
        {"close box", false, WM_CLOSE, 0, 0, IDCANCEL},
        {"posted IDOK", false, WM_COMMAND, IDOK, 0, IDOK},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        // A new dialog for each row starts both call counters at zero.
        CBoundDialog dialog;
        HWND target = nullptr;
        dialog.m_step = [&](CStepDialog& self) {
            // GetFocus works here because the step runs on the dialog's own thread while the
            // dialog is open. The message is posted, not sent, so the modal loop fetches it after
            // the step returns; that is how Escape in the edit becomes a cancel.
            target = way.toFocus ? ::GetFocus() : self.m_hWnd;
            ::PostMessageA(target, way.message, way.wParam, way.lParam);
        };
        EXPECT_EQ(way.end, dialog.DoModal());
        EXPECT_NE(nullptr, target);
        // Exactly one handler may run, and once. For the close box the pair is 1 cancel and 0 OK,
        // for posted IDOK it is 0 and 1, so a path that ran the handler twice would fail.
        EXPECT_EQ(way.end == IDCANCEL ? 1 : 0, dialog.m_cancelCalls);
        EXPECT_EQ(way.end == IDOK ? 1 : 0, dialog.m_okCalls);
        EXPECT_EQ(dialog.m_edit.m_hWnd, nullptr);  // released at the end
    }
}

TEST(CDialog, MissingTemplateEndsAtOnceWithMinusOne) {
    CDialog dialog(IDD_MISSING_DIALOG);
    EXPECT_EQ(-1, dialog.DoModal());
    EXPECT_EQ(nullptr, dialog.m_hWnd);
}

TEST(CDialog, OwnerIsTheMainWindowWhenNoParentIsGiven) {
    CWinApp app;
    CStepDialog mainWindow;
    app.m_pMainWnd = &mainWindow;
    // GetWindow gives null for a window without owner, so the start value 1 stands for "the inner
    // step never ran". The last check of the test tells the two apart.
    HWND owner = reinterpret_cast<HWND>(1);
    mainWindow.m_step = [&](CStepDialog& self) {
        // Gets no parent, so its owner has to come from m_pMainWnd, whose window is open for as
        // long as this step runs.
        CStepDialog inner;
        inner.m_step = [&](CStepDialog& innerSelf) {
            owner = ::GetWindow(innerSelf.m_hWnd, GW_OWNER);
            innerSelf.EndDialog(IDOK);
        };
        EXPECT_EQ(IDOK, inner.DoModal());
        // Compared inside the step, since the handle in self is released once the outer DoModal
        // has returned.
        EXPECT_EQ(self.m_hWnd, owner);
        self.EndDialog(IDOK);
    };
    EXPECT_EQ(IDOK, mainWindow.DoModal());
    EXPECT_NE(reinterpret_cast<HWND>(1), owner);
}

// Integer halves drop half a pixel: edges 0 and 101 give 50, not 50.5. The test therefore allows a
// difference of 1.
POINT CentreOf(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

TEST(CDialog, OpensCentredOnTheScreenAndOverItsOwner) {
    CWinApp app;
    CStepDialog mainWindow;
    app.m_pMainWnd = &mainWindow;
    // Filled from inside the steps, because the windows no longer exist when the centres are
    // compared.
    RECT screen{}, outer{}, inner{};
    mainWindow.m_step = [&](CStepDialog& self) {
        MONITORINFO monitor{};
        // GetMonitorInfoA fails unless the size is set beforehand.
        monitor.cbSize = sizeof monitor;
        ::GetMonitorInfoA(::MonitorFromWindow(self.m_hWnd, MONITOR_DEFAULTTONEAREST), &monitor);
        // The work area leaves out the taskbar, so its centre can differ from that of the full
        // monitor.
        screen = monitor.rcWork;
        ::GetWindowRect(self.m_hWnd, &outer);
        CStepDialog owned;
        owned.m_step = [&](CStepDialog& ownedSelf) {
            ::GetWindowRect(ownedSelf.m_hWnd, &inner);
            ownedSelf.EndDialog(IDOK);
        };
        owned.DoModal();
        self.EndDialog(IDOK);
    };
    mainWindow.DoModal();
    // Two pairs are checked: the outer window against the work area, and the owned window against
    // the outer one.
    for (const auto& [window, around] : {std::pair{outer, screen}, std::pair{inner, outer}}) {
        EXPECT_NEAR(CentreOf(window).x, CentreOf(around).x, 1);
        EXPECT_NEAR(CentreOf(window).y, CentreOf(around).y, 1);
    }
}

TEST(CDialog, DataExchangeBindsEveryWrapperToItsControl) {
    CBoundDialog dialog;
    // Kept outside the step so that the handle can be looked up again after its window is
    // destroyed.
    HWND edit = nullptr;
    dialog.m_step = [&](CStepDialog& self) {
        edit = ::GetDlgItem(self.m_hWnd, IDC_TEST_EDIT);
        EXPECT_EQ(edit, dialog.m_edit.m_hWnd);
        EXPECT_EQ(IDC_TEST_EDIT, dialog.m_edit.GetDlgCtrlID());
        EXPECT_EQ(IDC_TEST_READONLY, dialog.m_readOnly.GetDlgCtrlID());
        EXPECT_EQ(IDC_TEST_LABEL, dialog.m_label.GetDlgCtrlID());
        // The lookup must return the bound member itself, not a second wrapper for the same
        // window.
        EXPECT_EQ(&dialog.m_edit, self.GetDlgItem(IDC_TEST_EDIT));
        EXPECT_EQ(&dialog.m_edit, CWnd::FromHandle(edit));
        EXPECT_EQ(&self, CWnd::FromHandlePermanent(self.m_hWnd));
        // A control without an object gets a plain wrapper of its own window.
        CWnd* plain = self.GetDlgItem(IDC_TEST_PLAIN);
        ASSERT_NE(nullptr, plain);
        EXPECT_EQ(::GetDlgItem(self.m_hWnd, IDC_TEST_PLAIN), plain->m_hWnd);
        // The plain wrapper is not in the permanent map, yet asking for the control again returns
        // the same pointer.
        EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(plain->m_hWnd));
        EXPECT_EQ(plain, self.GetDlgItem(IDC_TEST_PLAIN));
        self.EndDialog(IDOK);
    };
    EXPECT_EQ(IDOK, dialog.DoModal());
    // Every tie is gone with the windows.
    EXPECT_EQ(nullptr, dialog.m_hWnd);
    EXPECT_EQ(nullptr, dialog.m_edit.m_hWnd);
    EXPECT_EQ(nullptr, dialog.m_readOnly.m_hWnd);
    EXPECT_EQ(nullptr, dialog.m_label.m_hWnd);
    // The old handle serves only as a lookup key here; null means that the entry went away with
    // the window.
    EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(edit));
}

TEST(CDialog, SetWindowTextRaisesOneChangeInsideTheWrite) {
    CBoundDialog dialog;
    std::vector<CBoundDialog::Change> afterWrite;
    dialog.m_step = [&](CStepDialog&) {
        // Drops whatever changes were recorded while the dialog opened, so that only the write
        // below counts.
        dialog.m_changes.clear();
        dialog.WriteEdit("12.5");
        // Copied before the read-only box is written. The final size check on m_changes then shows
        // that the second write added no row.
        afterWrite = dialog.m_changes;
        dialog.m_readOnly.SetWindowText("not watched");  // another box: no handler
        dialog.EndDialog(IDOK);
    };
    EXPECT_EQ(IDOK, dialog.DoModal());
    ASSERT_EQ(1u, afterWrite.size());
    EXPECT_TRUE(afterWrite[0].insideWrite);
    EXPECT_EQ("12.5", afterWrite[0].text);
    EXPECT_EQ(1u, dialog.m_changes.size());
}

TEST(CDialog, WindowTextOfThirtyThousandCharactersIsWhole) {
    std::string longText;
    // The repeating alphabet makes a cut or shifted copy differ from the original. The last index,
    // 29999, leaves 21 when divided by 26, so the text ends in 'v'.
    for (int i = 0; i < 30000; ++i) longText += static_cast<char>('a' + i % 26);
    CBoundDialog dialog;
    CString fromEdit;
    CString fromLabel;
    dialog.m_step = [&](CStepDialog&) {
        dialog.m_edit.SetWindowText(longText.c_str());
        dialog.m_edit.GetWindowText(fromEdit);
        dialog.m_label.SetWindowText(longText.c_str());
        dialog.m_label.GetWindowText(fromLabel);
        dialog.EndDialog(IDOK);
    };
    EXPECT_EQ(IDOK, dialog.DoModal());
    EXPECT_EQ(30000, fromEdit.GetLength());
    EXPECT_EQ(longText, fromEdit.str());
    EXPECT_EQ(longText, fromLabel.str());
}

TEST(CDialog, SubclassedControlForwardsToItsOwnProcedureAndIsRestored) {
    CStepDialog dialog;
    bool procedureWasReplaced = false;
    bool procedureWasRestored = false;
    std::string text;
    dialog.m_step = [&](CStepDialog& self) {
        HWND plain = ::GetDlgItem(self.m_hWnd, IDC_TEST_PLAIN);
        // The control's procedure before any wrapper touches it, the reference for both
        // comparisons below.
        const LONG_PTR original = ::GetWindowLongPtrA(plain, GWLP_WNDPROC);
        {
            // The inner scope destroys the wrapper while the control still exists, so the restored
            // procedure can be read from a live window.
            CStatic wrapper;
            EXPECT_TRUE(wrapper.SubclassDlgItem(IDC_TEST_PLAIN, &self));
            // The second object is a temporary that dies at the end of this statement. The checks
            // that follow also show that its refusal and destruction leave the first tie in place.
            EXPECT_FALSE(
                CStatic().SubclassDlgItem(IDC_TEST_PLAIN, &self));  // one object per window
            procedureWasReplaced = ::GetWindowLongPtrA(plain, GWLP_WNDPROC) != original;
            wrapper.SetWindowText("forwarded");
            // Read back by handle, which shows that the text passed through the replaced procedure
            // and reached the control's own.
            text = WindowText(plain);
        }
        procedureWasRestored = ::GetWindowLongPtrA(plain, GWLP_WNDPROC) == original &&
                               CWnd::FromHandlePermanent(plain) == nullptr;
        self.EndDialog(IDOK);
    };
    EXPECT_EQ(IDOK, dialog.DoModal());
    EXPECT_TRUE(procedureWasReplaced);
    EXPECT_EQ("forwarded", text);
    EXPECT_TRUE(procedureWasRestored);
}

TEST(CDialog, EveryWayOfUntyingGivesTheControlItsProcedureBack) {
    const struct {
        const char* name;
        // Both functions share this signature, so one test body can call either through the
        // pointer.
        HWND (CWnd::*untie)();
    } ways[] = {{"Detach", &CWnd::Detach}, {"UnsubclassWindow", &CWnd::UnsubclassWindow}};
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        CStepDialog dialog;
        bool restored = false;
        std::string text;
        dialog.m_step = [&](CStepDialog& self) {
            HWND plain = ::GetDlgItem(self.m_hWnd, IDC_TEST_PLAIN);
            const LONG_PTR original = ::GetWindowLongPtrA(plain, GWLP_WNDPROC);
            // Still alive when the procedure is checked, so the restoring must come from the untie
            // call and not from the destructor.
            CStatic wrapper;
            wrapper.SubclassDlgItem(IDC_TEST_PLAIN, &self);
            EXPECT_EQ(plain, (wrapper.*way.untie)());
            restored = ::GetWindowLongPtrA(plain, GWLP_WNDPROC) == original &&
                       CWnd::FromHandlePermanent(plain) == nullptr;
            ::SetWindowTextA(plain, "still a static");
            // The control must still store text by itself once the wrapper has let go.
            text = WindowText(plain);
            self.EndDialog(IDOK);
        };
        EXPECT_EQ(IDOK, dialog.DoModal());
        EXPECT_TRUE(restored);
        EXPECT_EQ("still a static", text);
    }
}

TEST(CDialog, SystemMenuTakesAppendedItems) {
    CStepDialog dialog;
    // If the step never ran, both counts would stay at -1, and -1 + 2 is not -1, so the test would
    // fail.
    int itemsBefore = -1;
    int itemsAfter = -1;
    char appended[64] = "";
    dialog.m_step = [&](CStepDialog& self) {
        // FALSE asks for the window's own copy of the system menu, which may be changed; TRUE
        // would reset it to the default.
        CMenu* menu = self.GetSystemMenu(FALSE);
        ASSERT_NE(nullptr, menu);
        EXPECT_EQ(menu, CMenu::FromHandle(::GetSystemMenu(self.m_hWnd, FALSE)));
        itemsBefore = ::GetMenuItemCount(menu->m_hMenu);
        menu->AppendMenu(MF_SEPARATOR);
        // The system uses the low four bits of a WM_SYSCOMMAND identifier itself, so an added item
        // needs them zero, as in 0x0010, and a value below 0xF000.
        menu->AppendMenu(MF_STRING, 0x0010, "&About...");
        itemsAfter = ::GetMenuItemCount(menu->m_hMenu);
        ::GetMenuStringA(menu->m_hMenu, 0x0010, appended, sizeof appended, MF_BYCOMMAND);
        self.EndDialog(IDOK);
    };
    EXPECT_EQ(IDOK, dialog.DoModal());
    // The separator counts as an item too, hence 2.
    EXPECT_EQ(itemsBefore + 2, itemsAfter);
    EXPECT_STREQ("&About...", appended);
    EXPECT_EQ(nullptr, CMenu::FromHandle(nullptr));
}

}  // namespace
