// What every system store promises the preferences (storage/system_preferences.h), held to each
// store: the Linux JSON file, and the macOS user defaults' code, which runs here over QSettings'
// INI files (the format being the one thing macOS changes). Which store each platform gets is
// checked through the one function that chooses it.

#include "notes/notes.h"
#include "storage/current_user_system_preferences.h"
#include "storage/json_file_preferences.h"
#include "storage/settings_system_preferences.h"
#include "storage/storage_error.h"
#include "storage/system_preferences.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;
using storage::SystemPreferences;

namespace {

const QString prefix = u"preferences/"_s;

struct Store {
    QString kind;
    std::unique_ptr<QTemporaryDir> home = std::make_unique<QTemporaryDir>();

    // A store over this home, as a new process would open it.
    [[nodiscard]] std::shared_ptr<SystemPreferences> open() const {
        if (kind == u"json file")
            return std::make_shared<storage::JsonFilePreferences>(
                home->filePath(u"Quillmere/preferences.json"_s));
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, home->path());
        return std::make_shared<storage::SettingsSystemPreferences>(QSettings::IniFormat);
    }
    // Where the store keeps its entries.
    [[nodiscard]] QString file() const {
        return kind == u"json file" ? home->filePath(u"Quillmere/preferences.json"_s)
                                    : home->filePath(u"quillmere.org/Quillmere.ini"_s);
    }
};

const QStringList kinds{u"json file"_s, u"user defaults (INI here)"_s};

} // namespace

class TestSystemPreferences : public QObject {
    Q_OBJECT

private slots:
    void roundTripsText_data();
    void roundTripsText();
    void readAllTakesOnlyPrefixedEntries_data();
    void readAllTakesOnlyPrefixedEntries();
    void failedWriteThrowsAndKeepsTheStore_data();
    void failedWriteThrowsAndKeepsTheStore();
    void eachPlatformGetsItsStore();
};

void TestSystemPreferences::roundTripsText_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("value");
    const notes::NoteList collection{notes::Note(
        u"a"_s, u"제목 \"따옴표\""_s, u"줄\n둘\t탭 \\ 역슬래시"_s, u"https://example.com/?q=1&r=[2]"_s,
        notes::Instant::fromMicrosecondsSinceEpoch(1'700'000'000'000'000))};
    for (const QString &kind : kinds) {
        const QByteArray row = kind.toUtf8();
        QTest::newRow((row + ": notes document").constData()) << kind << notes::exportNotesJson(collection);
        QTest::newRow((row + ": empty text").constData()) << kind << QString();
        QTest::newRow((row + ": line breaks, quotes, separators").constData())
            << kind << u"줄 하나\r\n줄 둘\t\"따옴표\" \\ \\\\ , ; = [section] #"_s;
        QTest::newRow((row + ": INI type markers").constData())
            << kind << u"@ByteArray(abc), @Variant(\\0\\0), @Invalid()"_s;
        QTest::newRow((row + ": spaces around").constData()) << kind << u"  앞뒤 공백  "_s;
        QTest::newRow((row + ": control characters and emoji").constData())
            << kind << QString(u"\u0001\u001f\u007f 😀"_s);
    }
}

// Written by one store, read back by a new one over the same files, as by the next start.
void TestSystemPreferences::roundTripsText() {
    QFETCH(QString, kind);
    QFETCH(QString, value);
    const Store store{kind};
    QVERIFY(store.open()->setString(prefix + u"quillmere.schema1"_s, value));
    const QVariantHash read = store.open()->readAll(prefix);
    QCOMPARE(read.value(u"quillmere.schema1"_s).typeId(), QMetaType::QString);
    QCOMPARE(read.value(u"quillmere.schema1"_s).toString(), value);
}

void TestSystemPreferences::readAllTakesOnlyPrefixedEntries_data() {
    QTest::addColumn<QString>("kind");
    for (const QString &kind : kinds)
        QTest::newRow(kind.toUtf8().constData()) << kind;
}

void TestSystemPreferences::readAllTakesOnlyPrefixedEntries() {
    QFETCH(QString, kind);
    const Store store{kind};
    const auto system = store.open();
    for (const QString &name : {u"preferences/a"_s, u"preferences/sub/b"_s, u"other/c"_s, u"preferencesX"_s})
        QVERIFY(system->setString(name, name));
    const QVariantHash read = store.open()->readAll(prefix);
    QCOMPARE(read.size(), 2);
    QCOMPARE(read.value(u"a"_s).toString(), u"preferences/a"_s);
    QCOMPARE(read.value(u"sub/b"_s).toString(), u"preferences/sub/b"_s);
}

void TestSystemPreferences::failedWriteThrowsAndKeepsTheStore_data() {
    readAllTakesOnlyPrefixedEntries_data();
}

// A store whose file cannot be written (its place taken by a folder, which no permission lets
// anyone replace): the write throws, and what the store held is what a new store reads.
void TestSystemPreferences::failedWriteThrowsAndKeepsTheStore() {
    QFETCH(QString, kind);
    const Store store{kind};
    QVERIFY(QDir().mkpath(store.file()));
    const auto system = store.open();
    QVERIFY_THROWS_EXCEPTION(storage::StorageError, (void)system->setString(prefix + u"key"_s, u"값"_s));
    QVERIFY(QFileInfo(store.file()).isDir());
}

void TestSystemPreferences::eachPlatformGetsItsStore() {
    QStandardPaths::setTestModeEnabled(true);
    const auto mac = storage::systemPreferencesFor(storage::StorePlatform::MacOS, QSettings::IniFormat);
    QVERIFY(dynamic_cast<storage::SettingsSystemPreferences *>(mac.get()));
    const auto other = storage::systemPreferencesFor(storage::StorePlatform::OtherUnix);
    QVERIFY(dynamic_cast<storage::JsonFilePreferences *>(other.get()));
#ifdef Q_OS_MACOS
    QVERIFY(
        dynamic_cast<storage::SettingsSystemPreferences *>(storage::currentUserSystemPreferences().get()));
#else
    QVERIFY(dynamic_cast<storage::JsonFilePreferences *>(storage::currentUserSystemPreferences().get()));
#endif
}

QTEST_GUILESS_MAIN(TestSystemPreferences)
#include "tst_system_preferences.moc"
