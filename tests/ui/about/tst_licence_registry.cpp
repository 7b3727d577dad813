/*
 * Exercises the licence registry, its paragraph splitter, its collectors and its list model, from
 * registration to the rows a view would show. Packages are registered with a collector that
 * returns their text as a coroutine task; the model runs the collection on request and turns the
 * entries into heading, paragraph and failure rows. Expected licence texts are read straight from
 * the source tree, apart from the code under test. An AnswerGate holds a task open where a test
 * has to act in the middle of a collection, and the QTRY macros run the event loop until the model
 * catches up.
 */
#include "answer_gate.h"
#include "task_runner.h"
#include "ui/about/app_licences.h"
#include "ui/about/licence_list_model.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

using namespace Qt::StringLiterals;

using testsupport::AnswerGate;
using ui::LicenceEntry;
using ui::LicenceEntryList;
using ui::LicenceListModel;
using ui::LicenceRegistry;

namespace {

using Rows = QList<QPair<int, QString>>;

// The licence file as committed in the source tree, one paragraph per line.
QStringList committedParagraphs(const QString &relativePath) {
    QFile file(QStringLiteral(QUILLMERE_SOURCE_DIR "/") + relativePath);
    // A file that cannot be opened gives one line naming it, not an empty list, so a comparison
    // with an entry that has no paragraphs cannot pass by accident.
    if (!file.open(QIODevice::ReadOnly)) return {u"cannot open "_s + file.fileName()};
    QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    // The final line feed leaves an empty piece after the split: "a\nb\n" gives a, b and an empty
    // string. Just that one piece goes, so blank lines before it stay. An empty file splits into
    // one empty string, so last() has something to return.
    if (lines.last().isEmpty()) lines.removeLast();
    return lines;
}

// Runs a whole collection and waits for it. A wait that fails and a collection that ends without a
// value both give an empty list, which callers notice as a missing entry.
LicenceEntryList collectNow(const LicenceRegistry &registry) {
    const auto completion = testsupport::start(registry.collect());
    if (!testsupport::waitFor(completion) || !completion->value) return {};
    return *completion->value;
}

// Reads through the model's roles, as a view does, so the tests compare what is shown and not the
// entries behind it.
Rows rowsOf(const LicenceListModel &model) {
    Rows rows;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex index = model.index(row);
        rows.append({index.data(LicenceListModel::KindRole).toInt(),
                     index.data(LicenceListModel::TextRole).toString()});
    }
    return rows;
}

// The text is taken by value because the coroutine frame must own it across the wait. The gate is
// only pointed to and has to outlive the task. A wait that throws leaves before co_return, so no
// text is given.
QCoro::Task<QString> textAfterGate(AnswerGate *gate, QString text) {
    const QCoro::Task<bool> waiting = gate->wait();
    co_await waiting;
    co_return text;
}

// Has no suspension point, so the text is ready as soon as the call returns.
QCoro::Task<QString> immediateText(QString text) {
    co_return text;
}

// How a collector can fail to give its text.
enum class Failure { MissingFile, InvalidUtf8, TaskFails, ThrowsBeforeTask };

} // namespace

class LicenceRegistryTest : public QObject {
    Q_OBJECT

private slots:
    void paragraphs_data();
    void paragraphs();
    void appLicencesMatchTheirFiles_data();
    void appLicencesMatchTheirFiles();
    void collectorsRunOnlyWhenCollected();
    void failedCollectorLeavesTheOthers_data();
    void failedCollectorLeavesTheOthers();
    void modelGoneBeforeTheTextsArrive();
};

// A break ends a paragraph and does not stand between two: "a\nb\n" is two paragraphs, and "\n"
// alone is one blank one.
void LicenceRegistryTest::paragraphs_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("empty text has none") << QString() << QStringList();
    QTest::newRow("one line without a break") << u"MIT"_s << QStringList{u"MIT"_s};
    QTest::newRow("final break ends the last paragraph") << u"a\nb\n"_s << QStringList{u"a"_s, u"b"_s};
    QTest::newRow("blank lines stay as empty paragraphs")
        << u"a\n\n\nb"_s << QStringList{u"a"_s, QString(), QString(), u"b"_s};
    // Three breaks here: after a, after the blank line and after b. Counting CR and LF apart would
    // add blank paragraphs.
    QTest::newRow("CR LF is one break") << u"a\r\n\r\nb\r\n"_s << QStringList{u"a"_s, QString(), u"b"_s};
    QTest::newRow("lone CR breaks") << u"a\rb"_s << QStringList{u"a"_s, u"b"_s};
    QTest::newRow("a lone break is one blank paragraph") << u"\n"_s << QStringList{QString()};
    QTest::newRow("leading spaces kept") << u"   Title\n  x"_s << QStringList{u"   Title"_s, u"  x"_s};
}

void LicenceRegistryTest::paragraphs() {
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    QCOMPARE(ui::licenceParagraphs(text), expected);
}

void LicenceRegistryTest::appLicencesMatchTheirFiles_data() {
    QTest::addColumn<QStringList>("packages");
    QTest::addColumn<QString>("file");
    QTest::newRow("font") << QStringList{u"Noto Sans KR"_s} << u"assets/fonts/OFL.txt"_s;
    QTest::newRow("Qt") << QStringList{u"Qt"_s} << u"assets/licenses/Qt.txt"_s;
    QTest::newRow("QCoro") << QStringList{u"QCoro"_s} << u"assets/licenses/QCoro.txt"_s;
    QTest::newRow("icon font") << QStringList{u"Material Icons"_s} << u"assets/icons/LICENSE.txt"_s;
}

void LicenceRegistryTest::appLicencesMatchTheirFiles() {
    QFETCH(QStringList, packages);
    QFETCH(QString, file);
    const LicenceEntryList entries = collectNow(ui::appLicences());
    // The whole package list has to match, so an entry that names a further package is not found.
    const auto entry = std::find_if(entries.cbegin(), entries.cend(),
                                    [&](const LicenceEntry &e) { return e.packages() == packages; });
    QVERIFY(entry != entries.cend());
    QVERIFY(entry->isReadable());
    const QStringList expected = committedParagraphs(file);
    // committedParagraphs gives a single line when it cannot open the file, so this stops the test
    // before the comparison.
    QVERIFY(expected.size() > 5);
    QCOMPARE(entry->paragraphs(), expected);
}

void LicenceRegistryTest::collectorsRunOnlyWhenCollected() {
    int calls = 0;
    LicenceRegistry registry;
    // The counter goes up when the collector is called, not when its text arrives, so it shows how
    // often the registry asked.
    registry.add({u"Counted"_s, u"Twice named"_s}, [&calls] {
        ++calls;
        return immediateText(u"Line one\n\nLine three\n"_s);
    });
    LicenceListModel model(registry);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy loading(&model, &LicenceListModel::loadingChanged);
    // Neither registering a collector nor building a model on the registry may run it.
    QCOMPARE(calls, 0);
    QCOMPARE(model.rowCount(), 0);

    model.collect();
    // A second request straight after the first must not start another collection; the counts
    // below would show it.
    model.collect();
    QTRY_VERIFY(model.collected());
    QVERIFY(!model.loading());
    // One change as loading begins and one as it ends.
    QCOMPARE(loading.count(), 2);
    // Both package names share one heading. The blank line keeps its own empty row, and the final
    // break adds none.
    const Rows expected = {{LicenceListModel::Heading, u"Counted, Twice named"_s},
                           {LicenceListModel::Paragraph, u"Line one"_s},
                           {LicenceListModel::Paragraph, QString()},
                           {LicenceListModel::Paragraph, u"Line three"_s}};
    QCOMPARE(rowsOf(model), expected);
    QCOMPARE(calls, 1);

    model.collect();
    // Gives a collection that was wrongly started time to call the collector before the count is
    // checked again.
    QTest::qWait(20);
    QCOMPARE(calls, 1);
}

void LicenceRegistryTest::failedCollectorLeavesTheOthers_data() {
    QTest::addColumn<Failure>("failure");
    QTest::newRow("file missing") << Failure::MissingFile;
    QTest::newRow("file not UTF-8") << Failure::InvalidUtf8;
    QTest::newRow("task fails after a wait") << Failure::TaskFails;
    QTest::newRow("collector throws at once") << Failure::ThrowsBeforeTask;
}

// The broken collector stands between two good ones, so a failure that ended the collection early
// would lose "After", and one that dropped its entry would change the size.
void LicenceRegistryTest::failedCollectorLeavesTheOthers() {
    QFETCH(Failure, failure);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString invalid = dir.filePath(u"latin1.txt"_s);
    QFile file(invalid);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Not valid UTF-8: 0xA9 cannot begin a character, and 0xE9 needs two continuation bytes but a
    // line feed follows it.
    file.write("Copyright \xA9 2024 caf\xE9\n");
    // Closing flushes the bytes to disk before the collector opens the same path.
    file.close();
    AnswerGate gate;

    LicenceRegistry registry;
    registry.add({u"Before"_s}, [] { return immediateText(u"first"_s); });
    switch (failure) {
    case Failure::MissingFile:
        registry.add({u"Broken"_s}, ui::utf8FileCollector(u":/assets/licenses/none.txt"_s));
        break;
    case Failure::InvalidUtf8:
        registry.add({u"Broken"_s}, ui::utf8FileCollector(invalid));
        break;
    case Failure::TaskFails:
        registry.add({u"Broken"_s}, [&gate] { return textAfterGate(&gate, u"never"_s); });
        break;
    case Failure::ThrowsBeforeTask:
        // With no co_await or co_return this lambda is no coroutine, so the exception leaves the
        // call itself and no task exists. The return type is written out because there is no
        // return statement to deduce it from.
        registry.add({u"Broken"_s}, []() -> QCoro::Task<QString> { throw std::runtime_error("no text"); });
        break;
    }
    registry.add({u"After"_s}, ui::utf8FileCollector(u":/assets/fonts/OFL.txt"_s));

    LicenceListModel model(registry);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.collect();
    if (failure == Failure::TaskFails) {
        QTRY_COMPARE(gate.waiting(), 1);
        QVERIFY(model.loading());
        // "Before" has its text by now, yet no row is shown: rows appear when the whole collection
        // has ended.
        QCOMPARE(model.rowCount(), 0);
        gate.release(AnswerGate::Fail);
    }
    QTRY_VERIFY(model.collected());

    const LicenceEntryList &entries = model.entries();
    // The failed entry keeps its place between the others, unreadable and without paragraphs.
    QCOMPARE(entries.size(), 3);
    QVERIFY(entries.at(0).isReadable());
    QVERIFY(!entries.at(1).isReadable());
    QCOMPARE(entries.at(1).packages(), QStringList{u"Broken"_s});
    QVERIFY(entries.at(1).paragraphs().isEmpty());
    QCOMPARE(entries.at(2).paragraphs(), committedParagraphs(u"assets/fonts/OFL.txt"_s));

    const Rows rows = rowsOf(model);
    const Rows head = {{LicenceListModel::Heading, u"Before"_s},
                       {LicenceListModel::Paragraph, u"first"_s},
                       {LicenceListModel::Failure, u"The license text for Broken could not be read."_s},
                       {LicenceListModel::Heading, u"After"_s}};
    QCOMPARE(rows.mid(0, head.size()), head);
    // The head is four rows, one of them the single row that stands for the failed entry; the rest
    // are the paragraphs of "After".
    QCOMPARE(rows.size(), head.size() + entries.at(2).paragraphs().size());
}

void LicenceRegistryTest::modelGoneBeforeTheTextsArrive() {
    AnswerGate gate;
    LicenceRegistry registry;
    registry.add({u"Slow"_s}, [&gate] { return textAfterGate(&gate, u"late"_s); });
    // Held by pointer so that the model can be destroyed in mid-collection, while the gate and the
    // registry live on.
    auto model = std::make_unique<LicenceListModel>(registry);
    model->collect();
    QTRY_COMPARE(gate.waiting(), 1);
    // The order matters: the collector is known to be waiting, the model goes, and only then is
    // the text let through.
    model.reset();
    gate.release(AnswerGate::Accept);
    QTRY_COMPARE(gate.answered(), 1);
    // The collection ends without a model to fill; under the sanitizers a use after free fails here.
    QTest::qWait(20);
}

QTEST_MAIN(LicenceRegistryTest)
#include "tst_licence_registry.moc"
