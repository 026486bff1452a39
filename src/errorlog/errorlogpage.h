#pragma once

#include <QWidget>

struct MainState;

/// The Error Log page: browse, count, edit wanted attributes, re-apply, empty.
class ErrorLogPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ErrorLogPage)

public:
    ErrorLogPage(MainState& state, QWidget* parent = nullptr);
    ~ErrorLogPage() override;

    /// Sets CancelRequested; shared with the Attributes page's Cancel.
    void btnErrorLogCancelClick();

private:
    MainState& m_state;
};
