/*
 * Connects the calculator's controls to the form model and paints them by rule. Window messages
 * arrive through the message map and are passed to m_form, which reads and writes boxes through
 * the StakeFormView overrides; these find the control with BoxWrapper. OnInitDialog sets the
 * order: controls are bound, then colours, menu, icons and font are prepared, and the form starts
 * last. WRAPPED_COLUMNS serves both the binding and the later lookups, so a box and its wrapper
 * are paired in one place.
 */
#include "stakecalc/stake_calc_dlg.h"

#include <cstddef>

#include "framework/app.h"
#include "framework/menu.h"
#include "stakecalc/control_ids.h"

using stakecalc::BoxId;
using stakecalc::PaletteBrush;
using stakecalc::StakeMode;

// In the order the members are declared.
const CStakeCalcDlg::WrappedColumn CStakeCalcDlg::WRAPPED_COLUMNS[] = {
    {&stakecalc::TAB_COLUMN,
     {&CStakeCalcDlg::m_editTab1, &CStakeCalcDlg::m_editTab2, &CStakeCalcDlg::m_editTab3,
      &CStakeCalcDlg::m_editTab4, &CStakeCalcDlg::m_editTab5}},
    {&stakecalc::DIVIDEND_COLUMN,
     {&CStakeCalcDlg::m_editDiv1, &CStakeCalcDlg::m_editDiv2, &CStakeCalcDlg::m_editDiv3,
      &CStakeCalcDlg::m_editDiv4, &CStakeCalcDlg::m_editDiv5}},
    {&stakecalc::RETURN_COLUMN,
     {&CStakeCalcDlg::m_editReturn1, &CStakeCalcDlg::m_editReturn2, &CStakeCalcDlg::m_editReturn3,
      &CStakeCalcDlg::m_editReturn4, &CStakeCalcDlg::m_editReturn5}},
    {&stakecalc::PROFIT_COLUMN,
     {&CStakeCalcDlg::m_editProfit1, &CStakeCalcDlg::m_editProfit2, &CStakeCalcDlg::m_editProfit3,
      &CStakeCalcDlg::m_editProfit4, &CStakeCalcDlg::m_editProfit5}},
    {&stakecalc::OUTLAY_COLUMN,
     {&CStakeCalcDlg::m_editOutlay1, &CStakeCalcDlg::m_editOutlay2, &CStakeCalcDlg::m_editOutlay3,
      &CStakeCalcDlg::m_editOutlay4, &CStakeCalcDlg::m_editOutlay5}},
};

BEGIN_MESSAGE_MAP(CStakeCalcDlg, CDialog)
    ON_WM_SYSCOMMAND()
    ON_WM_QUERYDRAGICON()
    ON_BN_CLICKED(IDC_CALCULATE, OnCalculate)
    ON_BN_CLICKED(IDC_MODE_BET, OnModeBet)
    ON_BN_CLICKED(IDC_MODE_RETURN, OnModeReturn)
    ON_BN_CLICKED(IDC_MODE_PROFIT, OnModeProfit)
    ON_EN_CHANGE(IDC_DIV1, OnChangeDiv1)
    ON_EN_CHANGE(IDC_DIV2, OnChangeDiv2)
    ON_EN_CHANGE(IDC_DIV3, OnChangeDiv3)
    ON_EN_CHANGE(IDC_DIV4, OnChangeDiv4)
    ON_EN_CHANGE(IDC_DIV5, OnChangeDiv5)
    ON_EN_CHANGE(IDC_AMOUNT, OnChangeAmount)
    ON_BN_CLICKED(IDC_RESET, OnReset)
    ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CStakeCalcDlg::CStakeCalcDlg(CWnd* pParent, AboutBoxRunner runAboutBox)
    : CDialog(IDD_STAKECALC_DIALOG, pParent), m_form(*this), m_runAboutBox(runAboutBox) {
    // The icon is looked up as a group because LoadIconA loads from RT_GROUP_ICON resources.
    const HINSTANCE module = AfxFindResourceHandle(MAKEINTRESOURCEA(IDR_MAINFRAME), RT_GROUP_ICON);
    m_hIcon = LoadIconA(module, MAKEINTRESOURCEA(IDR_MAINFRAME));
}

CStakeCalcDlg::~CStakeCalcDlg() = default;

void CStakeCalcDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    // In the members' order of declaration: the amount box, then each column
    // from row 5 up, the total outlay box coming just before outlay row 1.
    DDX_Control(pDX, IDC_AMOUNT, m_editAmount);
    for (const WrappedColumn& wrapped : WRAPPED_COLUMNS) {
        // Rows are indexed from 0, so with five runners the tab column binds m_editTab5 (index 4)
        // first and m_editTab1 (index 0) last.
        for (int row = stakecalc::RUNNER_COUNT - 1; row >= 0; --row) {
            if (wrapped.column == &stakecalc::OUTLAY_COLUMN && row == 0) {
                DDX_Control(pDX, IDC_TOTAL_OUTLAY, m_editTotalOutlay);
            }
            DDX_Control(pDX, wrapped.column->boxes[row], this->*wrapped.rows[row]);
        }
    }
}

BOOL CStakeCalcDlg::OnInitDialog() {
    // As in MFC, the base class runs DoDataExchange here, so the wrappers are attached before the
    // steps below send messages through them.
    CDialog::OnInitDialog();
    SetUpColors();
    AppendAboutItem();
    SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
    SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hIcon));
    SetUpFigureFont();
    // Comes last because the form reaches the boxes through the wrappers, which must be bound by
    // then.
    m_form.Initialize();
    return TRUE;  // the focus goes to the first tab stop
}

void CStakeCalcDlg::SetUpColors() {
    m_maroon = stakecalc::PALETTE.maroon;
    m_silver = stakecalc::PALETTE.silver;
    m_gray = stakecalc::PALETTE.gray;
    m_white = stakecalc::PALETTE.white;
    m_black = stakecalc::PALETTE.black;

    m_maroonBrush.Attach(CreateSolidBrush(m_maroon));
    m_whiteBrush.Attach(CreateSolidBrush(m_white));
    m_silverBrush.Attach(CreateSolidBrush(m_silver));
    m_grayBrush.Attach(CreateSolidBrush(m_gray));

    // In the order of the label looks.
    CColorLabel* const labels[] = {&m_totalLabel,  &m_headerLabel, &m_tabPanel,   &m_divPanel,
                                   &m_outlayPanel, &m_returnPanel, &m_profitPanel};
    // This checks the count alone. The pairing is by position, so index 0 joins m_totalLabel to
    // IDC_TOTAL_LABEL and index 2 joins m_tabPanel to the tab column's panel; a swapped pair would
    // still compile.
    static_assert(sizeof labels / sizeof labels[0] == stakecalc::LABEL_LOOKS.size());
    for (std::size_t i = 0; i < stakecalc::LABEL_LOOKS.size(); ++i) {
        const stakecalc::LabelLook& look = stakecalc::LABEL_LOOKS[i];
        labels[i]->SubclassDlgItem(look.id, this);
        labels[i]->SetLabelBkColor(look.background);
        labels[i]->SetLabelTextColor(look.text);
    }
}

void CStakeCalcDlg::AppendAboutItem() {
    // FALSE asks for this window's own modifiable copy of the system menu; TRUE would put the
    // standard menu back instead.
    CMenu* systemMenu = GetSystemMenu(FALSE);
    if (systemMenu == nullptr) return;
    CString aboutText;
    aboutText.LoadString(IDS_ABOUTBOX);
    // Tested before anything is appended, so a missing text leaves no stray separator behind.
    if (aboutText.IsEmpty()) return;
    systemMenu->AppendMenu(MF_SEPARATOR);
    systemMenu->AppendMenu(MF_STRING, IDM_ABOUTBOX, aboutText);
}

void CStakeCalcDlg::SetUpFigureFont() {
    // Zero height and width leave the size to the font mapper's default; FW_BOLD and the TRUE
    // after it make the face bold italic.
    m_figureFont.Attach(CreateFontA(0, 0, 0, 0, FW_BOLD, TRUE, FALSE, FALSE, ANSI_CHARSET,
                                    OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                    DEFAULT_PITCH | FF_DONTCARE, "Arial"));
    for (BoxId id : stakecalc::EDIT_BOXES) {
        if (CEdit* box = BoxWrapper(id)) {
            // WM_SETFONT passes the handle without giving up ownership, so m_figureFont must stay
            // alive while the boxes use it.
            box->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_figureFont.m_hObject), TRUE);
        }
    }
}

void CStakeCalcDlg::OnSysCommand(UINT nID, LPARAM) {
    // The system keeps the low four bits of the command for itself.
    if ((nID & 0xFFF0) == IDM_ABOUTBOX) {
        // The mask turns 0xF012 into 0xF010, for example, so IDM_ABOUTBOX must have its own low
        // four bits clear to match. An About command ends here even when there is no runner.
        if (m_runAboutBox != nullptr) m_runAboutBox();
        return;
    }
    // Other commands, such as move, size and close, need the system's handling to have their
    // effect.
    Default();
}

HCURSOR CStakeCalcDlg::OnQueryDragIcon() { return reinterpret_cast<HCURSOR>(m_hIcon); }

void CStakeCalcDlg::OnCalculate() { m_form.Calculate(); }
void CStakeCalcDlg::OnModeBet() { m_form.SelectMode(StakeMode::Bet); }
void CStakeCalcDlg::OnModeReturn() { m_form.SelectMode(StakeMode::Return); }
void CStakeCalcDlg::OnModeProfit() { m_form.SelectMode(StakeMode::Profit); }
// The message map sends EN_CHANGE here for the dividend and amount boxes alone. A write by
// SetBoxText raises it too, so these handlers can run nested inside a form call.
void CStakeCalcDlg::OnChangeDiv1() { m_form.OnTextChanged(IDC_DIV1); }
void CStakeCalcDlg::OnChangeDiv2() { m_form.OnTextChanged(IDC_DIV2); }
void CStakeCalcDlg::OnChangeDiv3() { m_form.OnTextChanged(IDC_DIV3); }
void CStakeCalcDlg::OnChangeDiv4() { m_form.OnTextChanged(IDC_DIV4); }
void CStakeCalcDlg::OnChangeDiv5() { m_form.OnTextChanged(IDC_DIV5); }
void CStakeCalcDlg::OnChangeAmount() { m_form.OnTextChanged(IDC_AMOUNT); }
void CStakeCalcDlg::OnReset() { m_form.Reset(); }

HBRUSH CStakeCalcDlg::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
    const stakecalc::ColorRule* rule =
        pWnd != nullptr ? stakecalc::FindColorRule(pWnd->GetDlgCtrlID(), nCtlColor) : nullptr;
    // The colour labels take this path: the default handling reflects the request to
    // CColorLabel::CtlColor.
    if (rule == nullptr) return CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
    // The background colour fills behind the characters and the returned brush fills the rest of
    // the box, so a rule must name the same colour for both. The total outlay box, for instance,
    // gets maroon twice, with white text.
    pDC->SetBkColor(rule->background);
    if (rule->text) pDC->SetTextColor(*rule->text);
    return BrushOf(rule->brush);
}

// The handles exist from SetUpColors on and stay owned by the dialog; whoever receives one must
// not delete it.
HBRUSH CStakeCalcDlg::BrushOf(PaletteBrush brush) {
    switch (brush) {
        case PaletteBrush::Maroon:
            return m_maroonBrush;
        case PaletteBrush::Silver:
            return m_silverBrush;
        case PaletteBrush::Gray:
            return m_grayBrush;
        case PaletteBrush::White:
            return m_whiteBrush;
    }
    return nullptr;
}

// Maps a box id to its control, with the two boxes outside the columns tested first. An id found
// nowhere gives null, which the callers check.
CEdit* CStakeCalcDlg::BoxWrapper(BoxId box) {
    if (box == IDC_AMOUNT) return &m_editAmount;
    if (box == IDC_TOTAL_OUTLAY) return &m_editTotalOutlay;
    for (const WrappedColumn& wrapped : WRAPPED_COLUMNS) {
        for (int row = 0; row < stakecalc::RUNNER_COUNT; ++row) {
            // The row holds a pointer to member, resolved here against this dialog: index 2 of the
            // dividend column yields m_editDiv3.
            if (wrapped.column->boxes[row] == box) return &(this->*wrapped.rows[row]);
        }
    }
    return nullptr;
}

void CStakeCalcDlg::SetBoxText(BoxId box, const std::string& text) {
    // Inside this write the box reports EN_CHANGE, which brings the form its capture.
    if (CEdit* wrapper = BoxWrapper(box)) wrapper->SetWindowText(text.c_str());
}

// A box without a wrapper reads as empty text, the same as a blank one.
std::string CStakeCalcDlg::GetBoxText(BoxId box) {
    CString text;
    if (CEdit* wrapper = BoxWrapper(box)) wrapper->GetWindowText(text);
    return text.str();
}

// The message box is modal, so the form's call returns after the user has dismissed it.
void CStakeCalcDlg::ShowMessage(const std::string& text) { AfxMessageBox(text.c_str(), MB_OK, 0); }
