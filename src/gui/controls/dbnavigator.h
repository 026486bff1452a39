#pragma once

#include <array>

#include <QWidget>

class DataSource;
class QToolButton;

/// Buttons that move and edit the data set through its data source: first,
/// prior, next, last, delete (after "Delete record?"), post and cancel.
/// One tab stop; Left/Right pick a button, Space presses it.
class DbNavigator final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DbNavigator)

public:
    enum Button
    {
        nbFirst,
        nbPrior,
        nbNext,
        nbLast,
        nbDelete,
        nbPost,
        nbCancel,
        ButtonCount
    };

    explicit DbNavigator(QWidget* parent = nullptr);
    ~DbNavigator() override;

    void setDataSource(DataSource* source);
    QToolButton* button(Button b) const { return m_buttons[std::size_t(b)]; }
    /// Presses an enabled button as a click does (failures go to the
    /// exception handler).
    void BtnClick(Button b);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void press(Button b);
    void updateButtons();
    void layoutButtons();

    DataSource* m_source = nullptr;
    std::array<QToolButton*, ButtonCount> m_buttons{};
    int m_focused = 0;
};
