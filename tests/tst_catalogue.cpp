// The translation catalogues against the texts of the tree: lupdate, run on
// a copy of each catalogue as translations/update.sh runs it on the real one,
// finds no text the catalogue lacks or leaves untranslated, and no entry
// whose text the program no longer has. Every translation keeps its source
// text's place markers.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <set>

namespace {
struct TEntry {
    QString Context;
    QString Source;
    QString Translation;
    QString Type; // "", "unfinished", "vanished" or "obsolete"
};

// Reads the file as a stream and relies on its order: a context's name before its messages, and in
// each message the source before the translation, which completes the entry and adds it. A file
// that can't be opened or parsed ends the run, so a short list is never taken for a full one.
std::vector<TEntry> ReadCatalogue(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    QXmlStreamReader xml(&file);
    std::vector<TEntry> entries;
    QString context;
    TEntry entry;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        // The context holds for all messages up to the next name.
        if (xml.name() == QLatin1String("name"))
            context = xml.readElementText();
        else if (xml.name() == QLatin1String("message"))
            entry = TEntry{context, {}, {}, {}};
        else if (xml.name() == QLatin1String("source"))
            entry.Source = xml.readElementText();
        else if (xml.name() == QLatin1String("translation")) {
            // The attribute is read first, as readElementText() moves the reader on to the closing
            // tag, where it is gone. That call also raises an error on nested elements, so a
            // translation with plural forms would end in the qFatal below.
            entry.Type = xml.attributes().value("type").toString();
            entry.Translation = xml.readElementText();
            entries.push_back(entry);
        }
    }
    // atEnd() is true after an error as well, so only this check tells a broken file from one read
    // to its end.
    if (xml.hasError())
        qFatal("%s: %s", qPrintable(path), qPrintable(xml.errorString()));
    return entries;
}

// A multiset ignores order but keeps the count: "%1 of %2" matches "%2: %1", while "%1 %1" does
// not match "%1". Only one digit is taken, so "%10" counts as "%1".
std::multiset<QString> Markers(const QString& text) {
    static const QRegularExpression marker(QStringLiteral("%[1-9]"));
    std::multiset<QString> found;
    for (const QRegularExpressionMatch& match : marker.globalMatch(text))
        found.insert(match.captured());
    return found;
}

// Line breaks are written as \n to keep each entry on one line of the report. Both values go into
// one arg() call, so a %2 inside a text is not itself replaced.
QString Quoted(const TEntry& entry) {
    QString source = entry.Source;
    return QStringLiteral("  %1: \"%2\"").arg(entry.Context, source.replace('\n', "\\n"));
}

const QString SourceDir = QStringLiteral(TARVELO_SOURCE_DIR);
} // namespace

class TestCatalogue : public QObject {
    Q_OBJECT

private slots:
    void catalogue_data() {
        QTest::addColumn<QString>("name");
        const QStringList catalogues =
            QDir(SourceDir + "/translations").entryList({"*.ts"}, QDir::Files, QDir::Name);
        // Without this an empty folder would give no row, and no catalogue would be compared.
        QVERIFY(!catalogues.isEmpty());
        for (const QString& name : catalogues)
            QTest::newRow(qPrintable(name)) << name;
    }

    void catalogue() {
        QFETCH(QString, name);
        QTemporaryDir scratch;
        QVERIFY(scratch.isValid());
        // lupdate rewrites the file it is given, so it gets a copy that goes away with the
        // temporary folder and the source tree stays unchanged.
        const QString copy = scratch.filePath(name);
        QVERIFY(QFile::copy(SourceDir + "/translations/" + name, copy));
        QProcess lupdate;
        // "src" and "packaging" below are relative to this folder.
        lupdate.setWorkingDirectory(SourceDir);
        // Errors join the normal output, so the failure message below shows them too.
        lupdate.setProcessChannelMode(QProcess::MergedChannels);
        // Entries whose text is gone are kept and marked, since no option asks to drop them; the
        // obsolete list is filled from those marks.
        lupdate.start(
            QStringLiteral(TARVELO_LUPDATE),
            {"src", "packaging", "-extensions", "cpp,h,ui", "-locations", "none", "-ts", copy});
        // False after two minutes, and also when lupdate could not be started.
        QVERIFY(lupdate.waitForFinished(120000));
        const QString output = QString::fromUtf8(lupdate.readAll());
        QVERIFY2(lupdate.exitStatus() == QProcess::NormalExit && lupdate.exitCode() == 0,
                 qPrintable(output));

        QStringList missing;
        QStringList obsolete;
        QStringList markers;
        for (const TEntry& entry : ReadCatalogue(copy)) {
            // The order of the tests matters: an unfinished entry counts as missing even if
            // lupdate filled in a guess from a similar text, and markers are compared only for
            // finished translations still in use.
            if (entry.Type == QLatin1String("unfinished") || entry.Translation.isEmpty())
                missing << Quoted(entry);
            else if (entry.Type == QLatin1String("vanished") ||
                     entry.Type == QLatin1String("obsolete"))
                obsolete << Quoted(entry);
            else if (Markers(entry.Source) != Markers(entry.Translation))
                markers << Quoted(entry) + " -> \"" + entry.Translation + "\"";
        }
        // All three lists go into one report, so a single run names every entry to mend; an empty
        // report is the pass.
        QString report;
        if (!missing.isEmpty())
            report += QStringLiteral("\nTexts the program shows that translations/%1 does not "
                                     "translate:\n%2")
                          .arg(name, missing.join('\n'));
        if (!obsolete.isEmpty())
            report += QStringLiteral("\nEntries of translations/%1 for texts the program no "
                                     "longer has:\n%2")
                          .arg(name, obsolete.join('\n'));
        if (!markers.isEmpty())
            report += QStringLiteral("\nTranslations whose place markers differ from their "
                                     "source text's:\n%1")
                          .arg(markers.join('\n'));
        if (!report.isEmpty())
            report += QStringLiteral("\nRefresh the catalogue with translations/update.sh, then "
                                     "translate each entry it marks type=\"unfinished\".");
        QVERIFY2(report.isEmpty(), qPrintable(report));
    }
};

// No window is needed, so the test also runs without a display.
QTEST_GUILESS_MAIN(TestCatalogue)
#include "tst_catalogue.moc"
