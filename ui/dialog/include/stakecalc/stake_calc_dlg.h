// CStakeCalcDlg: the calculator window. It binds the 27 edit boxes, gives the
// form model its view over them, routes the window's notifications into the
// form, and owns the colours, labels and figure font of the window.
#pragma once

#include <string>

#include "framework/controls.h"
#include "framework/dialog.h"
#include "framework/gdi.h"
#include "stakecalc/color_label.h"
#include "stakecalc/color_rules.h"
#include "stakecalc/stake_form.h"

class CStakeCalcDlg : public CDialog, private stakecalc::StakeFormView {
public:
    // Runs the About box; the application supplies it, since the box is its own.
    // Not defaulted, so that no window offers an About item that opens nothing.
    using AboutBoxRunner = void (*)();

    CStakeCalcDlg(CWnd* pParent, AboutBoxRunner runAboutBox);
    ~CStakeCalcDlg() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

    void OnSysCommand(UINT nID, LPARAM lParam);
    HCURSOR OnQueryDragIcon();
    void OnCalculate();
    void OnModeBet();
    void OnModeReturn();
    void OnModeProfit();
    void OnChangeDiv1();
    void OnChangeDiv2();
    void OnChangeDiv3();
    void OnChangeDiv4();
    void OnChangeDiv5();
    void OnChangeAmount();
    void OnReset();
    HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);

    DECLARE_MESSAGE_MAP()

private:
    // The form's view over the edit boxes.
    void SetBoxText(stakecalc::BoxId box, const std::string& text) override;
    std::string GetBoxText(stakecalc::BoxId box) override;
    void ShowMessage(const std::string& text) override;

    CEdit* BoxWrapper(stakecalc::BoxId box);
    void SetUpColors();
    void AppendAboutItem();
    void SetUpFigureFont();
    HBRUSH BrushOf(stakecalc::PaletteBrush brush);

    // The wrappers of one column of boxes, row 1 first: with the column's ids,
    // the map from a box to its wrapper.
    struct WrappedColumn {
        const stakecalc::BoxColumn* column;
        CEdit CStakeCalcDlg::*rows[stakecalc::RUNNER_COUNT];
    };
    static const WrappedColumn WRAPPED_COLUMNS[];

    CEdit m_editAmount;
    CEdit m_editTab5;
    CEdit m_editTab4;
    CEdit m_editTab3;
    CEdit m_editTab2;
    CEdit m_editTab1;
    CEdit m_editDiv5;
    CEdit m_editDiv4;
    CEdit m_editDiv3;
    CEdit m_editDiv2;
    CEdit m_editDiv1;
    CEdit m_editReturn5;
    CEdit m_editReturn4;
    CEdit m_editReturn3;
    CEdit m_editReturn2;
    CEdit m_editReturn1;
    CEdit m_editProfit5;
    CEdit m_editProfit4;
    CEdit m_editProfit3;
    CEdit m_editProfit2;
    CEdit m_editProfit1;
    CEdit m_editOutlay5;
    CEdit m_editOutlay4;
    CEdit m_editOutlay3;
    CEdit m_editOutlay2;
    CEdit m_editTotalOutlay;
    CEdit m_editOutlay1;
    HICON m_hIcon;  // shared icon: never destroyed
    stakecalc::StakeForm m_form;
    CBrush m_maroonBrush;
    CBrush m_silverBrush;
    CBrush m_grayBrush;
    CBrush m_whiteBrush;
    COLORREF m_maroon = 0;
    COLORREF m_silver = 0;
    COLORREF m_gray = 0;
    COLORREF m_white = 0;
    COLORREF m_black = 0;
    CColorLabel m_totalLabel;
    CColorLabel m_headerLabel;
    CColorLabel m_tabPanel;
    CColorLabel m_divPanel;
    CColorLabel m_outlayPanel;
    CColorLabel m_returnPanel;
    CColorLabel m_profitPanel;
    CFont m_figureFont;  // shared by the 27 edit boxes; the modal run ends their windows first
    AboutBoxRunner m_runAboutBox;
};
