// The choice of the texts' language from the desktop's, and the loading of its catalogues.
#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>
#include <QTranslator>

#include <memory>

// The texts' own language is Slovak: a program without a catalogue shows
// them as they are written. Another language comes from its catalogue
// "tarvelo_<language>.qm", chosen by the desktop's languages in their order
// of preference.

// True when the messages locale (LC_ALL, else LC_MESSAGES, else LANG) is the
// C or POSIX locale, which, as with gettext, sets aside LANGUAGE and shows
// the texts untranslated.
bool MessagesLocaleIsC();

// The desktop's languages in their order of preference; none in the C
// locale.
QStringList DesktopLanguages();

// The language of the first of the preferred languages (as
// QLocale::uiLanguages() gives them, "en-US", "en") that is Slovak or has a
// catalogue in the folder: the catalogue's language ("en", "en_GB"), or an
// empty text for Slovak, the texts' own language, which is also what is
// chosen when none of them has a catalogue.
QString ChooseLanguage(const QStringList& preferred, const QString& folder);

// The folder of the installed catalogues: "translations" beside the
// program in a build tree, else the installed one relative to the program.
QString TranslationsFolder();

// The catalogues of the desktop's language for the game's texts and for Qt's
// own (standard buttons, an image reader's errors), installed in the
// application for as long as this lives; the language is also the default
// locale, which picks the compiled-in pictures of that language. Made after the application object
// and before any window, whose texts are translated as it is made.
class TTranslations {
public:
    // DesktopLanguages(), the catalogues in TranslationsFolder().
    TTranslations();
    // The given preferred languages and folder.
    TTranslations(const QStringList& preferred, const QString& folder);
    ~TTranslations();
    TTranslations(const TTranslations&) = delete;
    TTranslations& operator=(const TTranslations&) = delete;

    // The language chosen; empty for Slovak.
    QString Language() const { return Chosen; }

private:
    QString Chosen;
    QLocale Previous;
    std::unique_ptr<QTranslator> Game;
    std::unique_ptr<QTranslator> Qt;
};
