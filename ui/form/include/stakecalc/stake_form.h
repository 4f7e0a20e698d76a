// The calculator window without its window system: the numbers captured from
// the input boxes, the mode, and the commands Calculate and Reset.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "stakecalc/box_columns.h"
#include "stakecalc/stakes.h"

namespace stakecalc {

inline constexpr const char* FAILURE_MESSAGE =
    "Could not obtain a profit with the amount you gave.\nPlease Try Again!";

// What a dividend box holds at the start and after Reset.
inline constexpr const char* START_DIVIDEND_TEXT = "0.0";

// What the form needs of its window. SetBoxText on a dividend box or on the
// amount box must call the form's OnTextChanged(box) before it returns.
class StakeFormView {
public:
    virtual void SetBoxText(BoxId box, const std::string& text) = 0;
    virtual std::string GetBoxText(BoxId box) = 0;
    virtual void ShowMessage(const std::string& text) = 0;  // modal, one OK button

protected:
    ~StakeFormView() = default;
};

class StakeForm {
public:
    explicit StakeForm(StakeFormView& view) noexcept : m_view(view) {}

    void Initialize();                // fills the window as it opens; called once, first
    void OnTextChanged(BoxId box);    // captures the number from a dividend or amount box
    void SelectMode(StakeMode mode);  // counts from the next Calculate
    void Calculate();
    void Reset();  // keeps the mode
    RunnerSheet Sheet() const noexcept;

private:
    void ClearResults();
    void WriteDividendTexts();
    void WriteTabTexts();

    StakeFormView& m_view;
    StakeMode m_mode = StakeMode::Bet;
    std::array<float, RUNNER_COUNT> m_dividend{};
    std::int32_t m_amount = 0;
};

}  // namespace stakecalc
