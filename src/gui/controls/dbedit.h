#pragma once

#include <QLineEdit>
#include <QVariant>

class DataSource;

/// A read-only edit showing one field of the current row: dates and times in
/// the regional formats, Booleans as "True"/"False".
class DbEdit final : public QLineEdit
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DbEdit)

public:
    explicit DbEdit(QWidget* parent = nullptr);
    ~DbEdit() override;

    void setDataSource(DataSource* source);
    void setDataField(const QString& field);
    QString DataField() const { return m_field; }

private:
    void follow(int field);

    DataSource* m_source = nullptr;
    QString m_field;
    int m_fieldIndex = -1;
    /// What the text was last made from.
    bool m_followed = false;
    bool m_shownActive = false;
    QVariant m_shownValue;
};
