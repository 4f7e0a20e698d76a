// Helpers of the framework tests: a dialog on the test template that runs
// one scripted step inside its modal loop, ended by the step or by a timer.
#pragma once

#include <functional>
#include <optional>

#include "framework/framework.h"
#include "test_dialog_ids.h"
#include "window_support.h"

class CStepDialog : public CDialog {
public:
    // DoModal's result when the watchdog timer had to end the run.
    static constexpr INT_PTR WATCHDOG_END = -2;

    CStepDialog() : CDialog(IDD_TEST_DIALOG) {}

    // Runs once the modal loop is running (a posted click of IDC_TEST_STEP).
    // The step ends the dialog itself, by EndDialog or a posted message;
    // after ten seconds the watchdog ends it with WATCHDOG_END.
    std::function<void(CStepDialog&)> m_step;

    BOOL OnInitDialog() override;

protected:
    void OnStep();

    std::optional<testsupport::Watchdog> m_watchdog;

    DECLARE_MESSAGE_MAP()
};

using testsupport::WindowText;
