#include "stakecalc/stake_calc_dlg.h"

#include "framework/app.h"
#include "framework/menu.h"
#include "stakecalc/control_ids.h"

using stakecalc::BoxId;
using stakecalc::PaletteBrush;
using stakecalc::StakeMode;

const CStakeCalcDlg::BoundBox CStakeCalcDlg::BOUND_BOXES[] = {
    {IDC_AMOUNT, &CStakeCalcDlg::m_editAmount},
    {IDC_TAB5, &CStakeCalcDlg::m_editTab5},
    {IDC_TAB4, &CStakeCalcDlg::m_editTab4},
    {IDC_TAB3, &CStakeCalcDlg::m_editTab3},
    {IDC_TAB2, &CStakeCalcDlg::m_editTab2},
    {IDC_TAB1, &CStakeCalcDlg::m_editTab1},
    {IDC_DIV5, &CStakeCalcDlg::m_editDiv5},
    {IDC_DIV4, &CStakeCalcDlg::m_editDiv4},
    {IDC_DIV3, &CStakeCalcDlg::m_editDiv3},
    {IDC_DIV2, &CStakeCalcDlg::m_editDiv2},
    {IDC_DIV1, &CStakeCalcDlg::m_editDiv1},
    {IDC_RETURN5, &CStakeCalcDlg::m_editReturn5},
    {IDC_RETURN4, &CStakeCalcDlg::m_editReturn4},
    {IDC_RETURN3, &CStakeCalcDlg::m_editReturn3},
    {IDC_RETURN2, &CStakeCalcDlg::m_editReturn2},
    {IDC_RETURN1, &CStakeCalcDlg::m_editReturn1},
    {IDC_PROFIT5, &CStakeCalcDlg::m_editProfit5},
    {IDC_PROFIT4, &CStakeCalcDlg::m_editProfit4},
    {IDC_PROFIT3, &CStakeCalcDlg::m_editProfit3},
    {IDC_PROFIT2, &CStakeCalcDlg::m_editProfit2},
    {IDC_PROFIT1, &CStakeCalcDlg::m_editProfit1},
    {IDC_OUTLAY5, &CStakeCalcDlg::m_editOutlay5},
    {IDC_OUTLAY4, &CStakeCalcDlg::m_editOutlay4},
    {IDC_OUTLAY3, &CStakeCalcDlg::m_editOutlay3},
    {IDC_OUTLAY2, &CStakeCalcDlg::m_editOutlay2},
    {IDC_TOTAL_OUTLAY, &CStakeCalcDlg::m_editTotalOutlay},
    {IDC_OUTLAY1, &CStakeCalcDlg::m_editOutlay1},
};

namespace {

// The order in which the edit boxes get the figure font.
constexpr int FIGURE_FONT_ORDER[] = {
    IDC_OUTLAY1, IDC_OUTLAY2, IDC_OUTLAY3, IDC_OUTLAY4, IDC_OUTLAY5,
    IDC_RETURN1, IDC_RETURN2, IDC_RETURN3, IDC_RETURN4, IDC_RETURN5,
    IDC_PROFIT1, IDC_PROFIT2, IDC_PROFIT3, IDC_PROFIT4, IDC_PROFIT5,
    IDC_DIV1,    IDC_DIV2,    IDC_DIV3,    IDC_DIV4,    IDC_DIV5,
    IDC_TAB1,    IDC_TAB2,    IDC_TAB3,    IDC_TAB4,    IDC_TAB5,
    IDC_TOTAL_OUTLAY, IDC_AMOUNT,
};

}  // namespace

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
    const HINSTANCE module =
        AfxFindResourceHandle(MAKEINTRESOURCEA(IDR_MAINFRAME), RT_GROUP_ICON);
    m_hIcon = LoadIconA(module, MAKEINTRESOURCEA(IDR_MAINFRAME));
}

CStakeCalcDlg::~CStakeCalcDlg() = default;

void CStakeCalcDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    for (const BoundBox& box : BOUND_BOXES) DDX_Control(pDX, box.id, this->*box.wrapper);
}

BOOL CStakeCalcDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    SetUpColors();
    AppendAboutItem();
    SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
    SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hIcon));
    SetUpFigureFont();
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

    const struct {
        CColorLabel& label;
        int id;
        COLORREF background;
        COLORREF text;
    } labels[] = {
        {m_totalLabel, IDC_TOTAL_LABEL, m_maroon, m_white},
        {m_headerLabel, IDC_HEADER, m_maroon, m_white},
        {m_tabPanel, IDC_PANEL_TAB, m_gray, m_white},
        {m_divPanel, IDC_PANEL_DIV, m_silver, m_black},
        {m_outlayPanel, IDC_PANEL_OUTLAY, m_gray, m_white},
        {m_returnPanel, IDC_PANEL_RETURN, m_silver, m_black},
        {m_profitPanel, IDC_PANEL_PROFIT, m_gray, m_white},
    };
    for (const auto& entry : labels) {
        entry.label.SubclassDlgItem(entry.id, this);
        entry.label.SetLabelBkColor(entry.background);
        entry.label.SetLabelTextColor(entry.text);
    }
}

void CStakeCalcDlg::AppendAboutItem() {
    CMenu* systemMenu = GetSystemMenu(FALSE);
    if (systemMenu == nullptr) return;
    CString aboutText;
    aboutText.LoadString(IDS_ABOUTBOX);
    if (aboutText.IsEmpty()) return;
    systemMenu->AppendMenu(MF_SEPARATOR);
    systemMenu->AppendMenu(MF_STRING, IDM_ABOUTBOX, aboutText);
}

void CStakeCalcDlg::SetUpFigureFont() {
    m_figureFont.Attach(CreateFontA(0, 0, 0, 0, FW_BOLD, TRUE, FALSE, FALSE, ANSI_CHARSET,
                                    OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                    DEFAULT_PITCH | FF_DONTCARE, "Arial"));
    for (int id : FIGURE_FONT_ORDER) {
        if (CEdit* box = BoxWrapper(id)) {
            box->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_figureFont.m_hObject), TRUE);
        }
    }
}

void CStakeCalcDlg::OnSysCommand(UINT nID, LPARAM) {
    // The system keeps the low four bits of the command for itself.
    if ((nID & 0xFFF0) == IDM_ABOUTBOX) {
        if (m_runAboutBox != nullptr) m_runAboutBox();
        return;
    }
    Default();
}

HCURSOR CStakeCalcDlg::OnQueryDragIcon() { return reinterpret_cast<HCURSOR>(m_hIcon); }

void CStakeCalcDlg::OnCalculate() { m_form.Calculate(); }
void CStakeCalcDlg::OnModeBet() { m_form.SelectMode(StakeMode::Bet); }
void CStakeCalcDlg::OnModeReturn() { m_form.SelectMode(StakeMode::Return); }
void CStakeCalcDlg::OnModeProfit() { m_form.SelectMode(StakeMode::Profit); }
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
    if (rule == nullptr) return CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
    pDC->SetBkColor(rule->background);
    if (rule->text) pDC->SetTextColor(*rule->text);
    return BrushOf(rule->brush);
}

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

CEdit* CStakeCalcDlg::BoxWrapper(BoxId box) {
    for (const BoundBox& bound : BOUND_BOXES) {
        if (bound.id == box) return &(this->*bound.wrapper);
    }
    return nullptr;
}

void CStakeCalcDlg::SetBoxText(BoxId box, const std::string& text) {
    // Inside this write the box reports EN_CHANGE, which brings the form its capture.
    if (CEdit* wrapper = BoxWrapper(box)) wrapper->SetWindowText(text.c_str());
}

std::string CStakeCalcDlg::GetBoxText(BoxId box) {
    CString text;
    if (CEdit* wrapper = BoxWrapper(box)) wrapper->GetWindowText(text);
    return text.str();
}

void CStakeCalcDlg::ShowMessage(const std::string& text) { AfxMessageBox(text.c_str(), MB_OK, 0); }
