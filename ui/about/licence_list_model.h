#pragma once

#include "licence_registry.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

namespace ui {

// The licence page's list: for each licence a heading row naming its packages and one row per
// paragraph of its text, or a single failure row when its text could not be read. Empty until the
// page asks for the licences with collect(); the texts are read then and only once.
class LicenceListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The licence list is created in C++ with the app's licence registry")
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(bool collected READ collected NOTIFY collectedChanged)

public:
    enum Role {
        KindRole = Qt::UserRole + 1, // a Kind
        TextRole,                    // the heading, the paragraph or the failure line
    };
    Q_ENUM(Role)

    enum Kind {
        Heading,   // the packages a licence covers, separated by commas
        Paragraph, // one line of a licence text; empty for a blank line
        Failure,   // stands in for a licence whose text could not be read
    };
    Q_ENUM(Kind)

    explicit LicenceListModel(LicenceRegistry registry, QObject *parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    [[nodiscard]] bool loading() const { return m_loading; }
    [[nodiscard]] bool collected() const { return m_collected; }
    [[nodiscard]] const LicenceEntryList &entries() const { return m_entries; }

    // Reads every licence text and fills the list; does nothing once started.
    Q_INVOKABLE void collect();

signals:
    void loadingChanged();
    void collectedChanged();

private:
    struct Row {
        Kind kind;
        QString text;
    };

    QCoro::Task<> runCollect();
    void show(LicenceEntryList entries);

    const LicenceRegistry m_registry;
    LicenceEntryList m_entries;
    QList<Row> m_rows;
    bool m_loading = false;
    bool m_collected = false;
};

} // namespace ui
