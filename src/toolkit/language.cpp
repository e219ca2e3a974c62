/*
 * Picks one language from an ordered preference list by probing for catalogue files, then installs
 * the matching translators for the life of a TTranslations object. The environment is checked
 * first, and a C locale yields an empty list, which ends in Slovak just as a list without a match
 * does. The constructor changes the application's translators and the default locale, and the
 * destructor undoes both.
 */
#include "toolkit/language.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>

namespace {
QString CatalogueFile(const QString& folder, const QString& language) {
    return QDir(folder).filePath(QStringLiteral("tarvelo_%1.qm").arg(language));
}

// The names a preferred language's catalogue may have, the most particular
// first: "en_US", then "en".
QStringList CatalogueNames(const QLocale& locale) {
    // QLocale fills in a territory, so a bare "en" gives "en_US" here and still tries that
    // catalogue before "en".
    QStringList names{locale.name()};
    const QString language = QLocale::languageToCode(locale.language());
    if (!names.contains(language))
        names.push_back(language);
    return names;
}
} // namespace

bool MessagesLocaleIsC() {
    // The first variable that is not empty decides alone: with LC_ALL empty and LANG "C.UTF-8" the
    // answer is true, and with LC_ALL "de_DE.UTF-8" LANG is not looked at.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QString value = qEnvironmentVariable(variable);
        if (value.isEmpty())
            continue;
        return value == QLatin1String("C") || value == QLatin1String("POSIX") ||
               value.startsWith(QLatin1String("C.")) || value.startsWith(QLatin1String("C@"));
    }
    return true;
}

QStringList DesktopLanguages() {
    return MessagesLocaleIsC() ? QStringList() : QLocale::system().uiLanguages();
}

QString ChooseLanguage(const QStringList& preferred, const QString& folder) {
    for (const QString& entry : preferred) {
        const QLocale locale(entry);
        // Slovak ends the search, so "sk" before "en" gives an empty text even where an English
        // catalogue exists.
        if (locale.language() == QLocale::Slovak)
            return {};
        // An entry QLocale cannot parse becomes the C locale, and is passed over here.
        if (locale.language() == QLocale::C || locale.language() == QLocale::AnyLanguage)
            continue;
        for (const QString& name : CatalogueNames(locale))
            if (QFileInfo(CatalogueFile(folder, name)).isFile())
                return name;
    }
    return {};
}

QString TranslationsFolder() {
    const QDir here(QCoreApplication::applicationDirPath());
    if (here.exists(QStringLiteral("translations")))
        return here.filePath(QStringLiteral("translations"));
    return QDir::cleanPath(here.filePath(QStringLiteral(TARVELO_TRANSLATIONS_FROM_PROGRAM)));
}

TTranslations::TTranslations() : TTranslations(DesktopLanguages(), TranslationsFolder()) {}

TTranslations::TTranslations(const QStringList& preferred, const QString& folder)
    : Chosen(ChooseLanguage(preferred, folder)) {
    // Previous was initialised before this body and so holds the earlier default. Setting Slovak
    // ahead of the early returns makes it the locale whenever no catalogue gets loaded.
    QLocale::setDefault(QLocale(QLocale::Slovak, QLocale::Slovakia));
    if (Chosen.isEmpty())
        return;
    Game = std::make_unique<QTranslator>();
    if (!Game->load(CatalogueFile(folder, Chosen))) {
        // The file exists but does not load: clearing Chosen keeps Language() in step with the
        // Slovak texts shown.
        Game.reset();
        Chosen.clear();
        return;
    }
    QCoreApplication::installTranslator(Game.get());
    QLocale::setDefault(QLocale(Chosen));
    // Qt's own texts in the same language, where Debian's catalogues of Qt
    // are installed.
    const QString qtFolder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const QString& name : CatalogueNames(QLocale(Chosen))) {
        auto qt = std::make_unique<QTranslator>();
        if (qt->load(QStringLiteral("qtbase_") + name, qtFolder)) {
            Qt = std::move(qt);
            QCoreApplication::installTranslator(Qt.get());
            break;
        }
    }
}

TTranslations::~TTranslations() {
    QLocale::setDefault(Previous);
    if (Qt)
        QCoreApplication::removeTranslator(Qt.get());
    if (Game)
        QCoreApplication::removeTranslator(Game.get());
}
