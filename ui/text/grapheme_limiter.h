#pragma once

#include <QObject>
#include <QString>
#include <QtQmlIntegration>

namespace ui {

// Keeps a text field within a number of user-perceived characters. The field hands it every new
// text and whether an input-method composition is running; when an edit goes past the limit it asks
// the field, through cutRequested, to remove the part of the insertion that does not fit, so that
// a paste keeps its first characters and typing into a full field changes nothing. While a
// composition runs nothing is cut, because changing the text then would break the syllable being
// composed; the cut follows when the composition ends.
class GraphemeLimiter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int limit READ limit WRITE setLimit NOTIFY limitChanged)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY countChanged)
    Q_PROPERTY(bool composing READ composing WRITE setComposing NOTIFY composingChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    using QObject::QObject;

    // A negative limit means none; the count is still kept.
    [[nodiscard]] int limit() const { return m_limit; }
    [[nodiscard]] QString text() const { return m_text; }
    [[nodiscard]] bool composing() const { return m_composing; }
    // User-perceived characters of the current text.
    [[nodiscard]] int count() const { return int(m_count); }

    void setLimit(int limit);
    void setText(const QString &text);
    void setComposing(bool composing);

    // Whether `text` is the text the limiter was last given. Fields ask this instead of comparing
    // the texts in script, which hashes both in full each time one is read from a property: for a
    // document of megabytes, most of the time a keystroke takes.
    Q_INVOKABLE [[nodiscard]] bool holds(const QString &text) const;

signals:
    void limitChanged();
    void composingChanged();
    void countChanged();
    // The field removes the code units [start, end) of its text.
    void cutRequested(int start, int end);

private:
    void review();

    int m_limit = -1;
    bool m_composing = false;
    QString m_text;
    qsizetype m_count = 0;
    // The last text that was within the limit outside a composition; edits are measured from it.
    QString m_accepted;
};

} // namespace ui
