#pragma once

#include "ui/core/dialog_controller.h"

#include <QCoroTask>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace ui {

// The dialog that shows the whole collection as one notes document, selectable, with a button
// that copies it. It stays open after a copy, whether or not the copy worked: the callback tells
// the user through a transient message, and the text stays there to be selected by hand.
// The base is named with its namespace: QML reads the base class by the name written here.
class ExportDialog : public ui::DialogController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("ExportDialog is created in C++ with the document and its copy callback")
    Q_PROPERTY(QString document READ document CONSTANT)

public:
    // Copies the document and reports the outcome to the user; answers whether it was copied.
    using CopyCallback = std::function<QCoro::Task<bool>(QString document)>;

    ExportDialog(QString document, CopyCallback onCopy, QObject *parent = nullptr);

    [[nodiscard]] QString document() const { return m_document; }

    Q_INVOKABLE void copy();

protected:
    void answered(bool copied) override;

private:
    const QString m_document;
    const CopyCallback m_onCopy;
};

} // namespace ui
