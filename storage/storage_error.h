#pragma once

#include <QString>

#include <stdexcept>

namespace storage {

// Every failure of the store that is not a rule of the notes data: a write the system refused, a
// stored value of the wrong type, a preferences file that cannot be read or written.
class StorageError : public std::runtime_error {
public:
    explicit StorageError(QString message);

    [[nodiscard]] const QString &message() const { return m_message; }

private:
    QString m_message;
};

} // namespace storage
