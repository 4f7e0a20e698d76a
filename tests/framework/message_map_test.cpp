// Dispatch through chained message maps: derived tables first, the first
// matching entry wins, and what no table handles goes to default processing.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "framework/framework.h"
#include "test_support.h"

namespace {

constexpr UINT ID_FIRST = 101;
constexpr UINT ID_SECOND = 102;
constexpr UINT ID_THIRD = 103;

// Records the name of each handler that runs, so a test can tell which table's entry was chosen.
class CBaseTarget : public CCmdTarget {
public:
    std::vector<std::string> m_calls;

protected:
    void OnFirst() { m_calls.push_back("base first"); }
    void OnSecond() { m_calls.push_back("base second"); }
    void OnSecondChanged() { m_calls.push_back("base second changed"); }

    DECLARE_MESSAGE_MAP()
};

// ID_SECOND is listed twice with different notification codes, so the identifier alone does not
// decide the handler.
BEGIN_MESSAGE_MAP(CBaseTarget, CCmdTarget)
    ON_COMMAND(ID_FIRST, OnFirst)
    ON_BN_CLICKED(ID_SECOND, OnSecond)
    ON_EN_CHANGE(ID_SECOND, OnSecondChanged)
END_MESSAGE_MAP()

class CDerivedTarget : public CBaseTarget {
protected:
    void OnSecondDerived() { m_calls.push_back("derived second"); }
    void OnThird() { m_calls.push_back("derived third"); }

    DECLARE_MESSAGE_MAP()
};

// The first entry repeats the base's identifier and code and so hides it. EN_CHANGE of ID_SECOND
// is not listed here and falls through to the base table.
BEGIN_MESSAGE_MAP(CDerivedTarget, CBaseTarget)
    ON_BN_CLICKED(ID_SECOND, OnSecondDerived)
    ON_COMMAND(ID_THIRD, OnThird)
END_MESSAGE_MAP()

TEST(MessageMap, DerivedEntriesComeFirstAndBaseEntriesStillServe) {
    struct Row {
        UINT id;
        UINT code;
        BOOL handled;
        // Null means that no handler may run, and the expected call list is then empty.
        const char* call;
    };
    const Row rows[] = {
        {ID_FIRST, 0, TRUE, "base first"},                    // only the base lists it
        {ID_SECOND, BN_CLICKED, TRUE, "derived second"},      // the derived entry overrides
        {ID_SECOND, EN_CHANGE, TRUE, "base second changed"},  // another code, base entry
        {ID_THIRD, 0, TRUE, "derived third"},
        {ID_THIRD, EN_CHANGE, FALSE, nullptr},  // the code must match as well
        {999, 0, FALSE, nullptr},
    };
    for (const Row& row : rows) {
        // A new target for each row keeps calls from earlier rows out of m_calls.
        CDerivedTarget target;
        SCOPED_TRACE("command " + std::to_string(row.id) + " code " + std::to_string(row.code));
        EXPECT_EQ(row.handled, target.OnCmdMsg(row.id, row.code));
        const std::vector<std::string> expected =
            row.call ? std::vector<std::string>{row.call} : std::vector<std::string>{};
        EXPECT_EQ(expected, target.m_calls);
    }
}

// The derived class's entries must not leak into the base: ID_THIRD stays unhandled, and ID_SECOND
// reaches the base handler.
TEST(MessageMap, BaseObjectUsesOnlyItsOwnTable) {
    CBaseTarget target;
    EXPECT_TRUE(target.OnCmdMsg(ID_SECOND, BN_CLICKED));
    EXPECT_FALSE(target.OnCmdMsg(ID_THIRD, 0));
    EXPECT_EQ(std::vector<std::string>{"base second"}, target.m_calls);
}

// A dialog whose map handles the system menu, the drag icon and the edit's
// changes; the derived dialog below overrides the change entry.
class CBaseDialog : public CStepDialog {
public:
    std::vector<std::string> m_calls;
    std::vector<UINT> m_sysCommands;
    HCURSOR m_dragIcon = ::LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));  // IDC_ARROW

protected:
    void OnSysCommand(UINT nID, LPARAM) {
        // Recorded before Default(), which may close the dialog, and with the low bits still in
        // place.
        m_sysCommands.push_back(nID);
        // The mask clears the low four bits: 0x0015 becomes 0x0010 and stops here, while SC_CLOSE,
        // 0xF060, is unchanged and goes on to default processing.
        if ((nID & 0xFFF0) != 0x0010) Default();  // 0x0010..0x001F: ours
    }
    HCURSOR OnQueryDragIcon() { return m_dragIcon; }
    void OnEditChange() { m_calls.push_back("base edit change"); }
    void OnReadOnlyChange() { m_calls.push_back("base read-only change"); }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CBaseDialog, CStepDialog)
    ON_WM_SYSCOMMAND()
    ON_WM_QUERYDRAGICON()
    ON_EN_CHANGE(IDC_TEST_EDIT, OnEditChange)
    ON_EN_CHANGE(IDC_TEST_READONLY, OnReadOnlyChange)
END_MESSAGE_MAP()

class CDerivedDialog : public CBaseDialog {
protected:
    void OnEditChangeDerived() { m_calls.push_back("derived edit change"); }

    DECLARE_MESSAGE_MAP()
};

// Only the edit's entry is replaced; the read-only box, the system menu and the drag icon are
// still served by the base table.
BEGIN_MESSAGE_MAP(CDerivedDialog, CBaseDialog)
    ON_EN_CHANGE(IDC_TEST_EDIT, OnEditChangeDerived)
END_MESSAGE_MAP()

TEST(MessageMap, DialogDispatchWalksDerivedThenBase) {
    CDerivedDialog dialog;
    LRESULT dragIcon = 0;
    // The text writes and SendMessage calls finish inside the step, so their effects are in order.
    // SC_CLOSE is posted and is handled only after the step has returned.
    dialog.m_step = [&](CStepDialog& self) {
        ::SetDlgItemTextA(self.m_hWnd, IDC_TEST_EDIT, "1");
        ::SetDlgItemTextA(self.m_hWnd, IDC_TEST_READONLY, "2");
        dragIcon = self.SendMessage(WM_QUERYDRAGICON);
        self.SendMessage(WM_SYSCOMMAND, 0x0015, 0);  // handled, no default processing
        ::PostMessageA(self.m_hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    };
    EXPECT_EQ(IDCANCEL, dialog.DoModal());  // SC_CLOSE's default processing closes it
    // One row for each write: the derived handler replaces the base one for the edit and does not
    // run in addition to it.
    EXPECT_EQ((std::vector<std::string>{"derived edit change", "base read-only change"}),
              dialog.m_calls);
    EXPECT_EQ(reinterpret_cast<LRESULT>(dialog.m_dragIcon), dragIcon);
    EXPECT_EQ((std::vector<UINT>{0x0015, SC_CLOSE}), dialog.m_sysCommands);
}

// The application's table gets the commands that the window's tables leave.
class CHelpApp : public CWinApp {
public:
    int m_helpRequests = 0;

protected:
    void OnHelpRequest() { ++m_helpRequests; }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CHelpApp, CWinApp)
    ON_COMMAND(ID_HELP, OnHelpRequest)
END_MESSAGE_MAP()

class CPlainApp : public CWinApp {
protected:
    DECLARE_MESSAGE_MAP()
};

// Names the framework's own handler directly, so the map entry exists without any new member
// function.
BEGIN_MESSAGE_MAP(CPlainApp, CWinApp)
    ON_COMMAND(ID_HELP, CWinApp::OnHelp)
END_MESSAGE_MAP()

TEST(MessageMap, CommandsTheWindowLeavesReachTheApplication) {
    // Must exist before the dialog runs, since commands left over by the window go to the current
    // application object.
    CHelpApp app;
    CStepDialog dialog;
    dialog.m_step = [](CStepDialog& self) {
        // The high word of wParam is 0, so this arrives with code 0, which an ON_COMMAND entry
        // matches.
        self.SendMessage(WM_COMMAND, ID_HELP, 0);
        self.EndDialog(IDOK);
    };
    EXPECT_EQ(IDOK, dialog.DoModal());
    EXPECT_EQ(1, app.m_helpRequests);
}

TEST(MessageMap, HelpCommandRoutedToTheFrameworkHandlerDoesNothing) {
    CPlainApp app;
    // TRUE reports that an entry matched, even though the handler has no visible effect.
    EXPECT_TRUE(app.OnCmdMsg(ID_HELP, 0));
}

// An exception from a handler stops at the dialog procedure; the message
// then gets its default processing and the dialog runs on.
class CThrowingDialog : public CStepDialog {
public:
    int m_throws = 0;

protected:
    void OnEditChange() {
        // Counted before the throw, so the test can tell that the handler really ran, and only
        // once.
        ++m_throws;
        throw std::runtime_error("handler failure");
    }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CThrowingDialog, CStepDialog)
    ON_EN_CHANGE(IDC_TEST_EDIT, OnEditChange)
END_MESSAGE_MAP()

TEST(MessageMap, ExceptionsStopAtTheProcedureBoundary) {
    CThrowingDialog dialog;
    std::string text;
    dialog.m_step = [&](CStepDialog& self) {
        ::SetDlgItemTextA(self.m_hWnd, IDC_TEST_EDIT, "boom");
        // Setting the text raises EN_CHANGE inside the call, so the exception has already been
        // thrown and stopped by now. The text must be there in spite of it.
        text = WindowText(::GetDlgItem(self.m_hWnd, IDC_TEST_EDIT));
        ::PostMessageA(self.m_hWnd, WM_COMMAND, IDCANCEL, 0);
    };
    // The posted IDCANCEL is handled only if the modal loop survived the exception, so this end
    // code shows that the dialog ran on.
    EXPECT_EQ(IDCANCEL, dialog.DoModal());
    EXPECT_EQ(1, dialog.m_throws);
    EXPECT_EQ("boom", text);
}

}  // namespace
