/*
 * Keeps the calculator's numbers in step with its boxes through the view: a write to a dividend or
 * amount box comes back as OnTextChanged, which parses the text into the fields. Calculate works
 * from those fields and does not reread the boxes.
 */
#include "stakecalc/stake_form.h"

#include "stakecalc/text_conversion.h"

namespace stakecalc {

namespace {

constexpr const char* START_AMOUNT_TEXT = "100";

}  // namespace

void StakeForm::Initialize() {
    ClearResults();
    m_dividend.fill(0.0f);
    m_amount = 0;
    WriteDividendTexts();
    // This write calls back into OnTextChanged, so m_amount is 100 by the time it returns.
    m_view.SetBoxText(IDC_AMOUNT, START_AMOUNT_TEXT);
    WriteTabTexts();
    SelectMode(StakeMode::Bet);
}

void StakeForm::OnTextChanged(BoxId box) {
    if (box == IDC_AMOUNT) {
        m_amount = ParseAmountText(m_view.GetBoxText(box));
        return;
    }
    // A box outside the dividend column, such as a result box, matches no row and changes nothing.
    for (int row = 0; row < RUNNER_COUNT; ++row) {
        if (DIVIDEND_BOXES[row] == box) {
            m_dividend[row] = ParseDividendText(m_view.GetBoxText(box));
            return;
        }
    }
}

void StakeForm::SelectMode(StakeMode mode) { m_mode = mode; }

void StakeForm::Calculate() {
    const StakeResult result = CalculateStakes(Sheet());
    if (!result.succeeded) {
        // Returns before any box is written, so the earlier results stay on show.
        m_view.ShowMessage(FAILURE_MESSAGE);
        return;
    }
    for (int row = 0; row < RUNNER_COUNT; ++row) {
        m_view.SetBoxText(OUTLAY_BOXES[row], FormatMoney(result.outlay[row]));
    }
    for (int row = 0; row < RUNNER_COUNT; ++row) {
        m_view.SetBoxText(RETURN_BOXES[row], FormatMoney(result.returns[row]));
    }
    for (int row = 0; row < RUNNER_COUNT; ++row) {
        m_view.SetBoxText(PROFIT_BOXES[row], FormatMoney(result.profit[row]));
    }
    m_view.SetBoxText(IDC_TOTAL_OUTLAY, FormatMoney(result.totalOutlay));
}

void StakeForm::Reset() {
    ClearResults();
    WriteTabTexts();
    // No field is assigned here: the callbacks from these last two writes bring m_amount to 100
    // and each dividend to 0.
    m_view.SetBoxText(IDC_AMOUNT, START_AMOUNT_TEXT);
    WriteDividendTexts();
}

RunnerSheet StakeForm::Sheet() const noexcept { return RunnerSheet{m_dividend, m_amount, m_mode}; }

void StakeForm::ClearResults() {
    const std::string zero = FormatMoney(0);
    for (BoxId box : RESULT_BOXES) m_view.SetBoxText(box, zero);
}

void StakeForm::WriteDividendTexts() {
    for (BoxId box : DIVIDEND_BOXES) m_view.SetBoxText(box, START_DIVIDEND_TEXT);
}

void StakeForm::WriteTabTexts() {
    for (int row = 0; row < RUNNER_COUNT; ++row) {
        m_view.SetBoxText(TAB_BOXES[row], std::to_string(row + 1));
    }
}

}  // namespace stakecalc
