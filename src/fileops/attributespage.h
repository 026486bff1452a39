#pragma once

#include <QWidget>

class QAbstractButton;
struct MainState;

/// The Attributes page: show a file's DOS attributes, apply new ones paced.
class AttributesPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AttributesPage)

public:
    AttributesPage(MainState& state, QWidget* parent = nullptr);
    ~AttributesPage() override;

    /// "Cancel&?" of this page; the main window binds it to the Error Log
    /// page's cancel handler.
    QAbstractButton* cancelButton() const { return m_cancel; }

private:
    MainState& m_state;
    QAbstractButton* m_cancel = nullptr;
};
