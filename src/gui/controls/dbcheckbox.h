#pragma once

#include <QCheckBox>

class DataSource;

/// A check box showing a Boolean field of the current row: greyed when the
/// field is empty or there is no row. Click fires on every change of the
/// checked state: a user's click, a handler's SetChecked, or following a new
/// current row. A user's change first puts the row in edit mode and is
/// written into the field when the box loses the focus or the row is posted.
class DbCheckBox final : public QCheckBox
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DbCheckBox)

public:
    explicit DbCheckBox(QWidget* parent = nullptr);
    ~DbCheckBox() override;

    void setDataSource(DataSource* source);
    DataSource* dataSource() const { return m_source; }
    void setDataField(const QString& field);
    QString DataField() const { return m_field; }
    void setReadOnly(bool on) { m_readOnly = on; }
    bool ReadOnly() const { return m_readOnly; }

    bool Checked() const { return checkState() == Qt::Checked; }
    /// Sets the shown state without writing the field; Click fires when the
    /// state changes.
    void SetChecked(bool on);
    /// True while the box holds a user's change not yet written.
    bool Modified() const { return m_modified; }

Q_SIGNALS:
    void Click();

protected:
    void nextCheckState() override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void applyState(Qt::CheckState state);
    void follow(int field);
    void writeField();

    DataSource* m_source = nullptr;
    QString m_field;
    int m_fieldIndex = -1;
    bool m_readOnly = false;
    bool m_modified = false;
};
