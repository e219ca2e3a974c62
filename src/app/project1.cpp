#include "access/accessibility.h"
#include "app/options.h"
#include "app/session.h"
#include "computer/opponent.h"
#include "engine/hraunit.h"
#include "keeper/matchkeeper.h"
#include "keeper/replays.h"
#include "records/matchrecorder.h"
#include "toolkit/language.h"
#include "toolkit/picturesahead.h"
#include "toolkit/tapplication.h"
#include "toolkit/tpicture.h"
#include "windows/unit1.h"
#include "windows/unit2.h"
#include "windows/unit3.h"

#include <QFile>
#include <QIcon>

#include <fontconfig/fontconfig.h>

#include <malloc.h>
#include <unistd.h>

#include <csignal>
#include <future>
#include <memory>
#include <optional>
#include <thread>

namespace {
// The window's icon up to 64 pixels, for the title bar and the task
// switcher; the desktop's menu and larger views take the installed icons
// (hicolor, up to 256 pixels), which the window does not need to hold.
QIcon GameIcon() {
    QIcon icon(":/ikona.png");
    for (const int size : {16, 32, 48})
        icon.addFile(QString(":/ikona-%1.png").arg(size));
    return icon;
}

// The files whose pixels the first game's pictures decode at the screen's
// ratio: above 1 the high-resolution ones alone, whose pictures' own files
// only have their headers read.
std::vector<QString> FirstGamePictures() {
    std::vector<QString> names;
    const int scale = TPicture::ScreenScale();
    for (const char* source : CreationPictures)
        // The file the game object reads: the language's one.
        names.push_back(
            TPicture::FileDecodedAt(QCoreApplication::translate("THra", source), scale));
    return names;
}

// The main window's pause picture (unit1.ui), the first frame's only when a
// match with moves is resumed, which is shown paused.
constexpr const char* PausePictureFile = ":/pauza.bmp";
} // namespace

int main(int argc, char** argv) {
    // Every thread allocates from the one heap: the threads of the start
    // and of the matches' records each keep little for long, and an arena
    // of their own would keep its pages resident for the program's life.
    // Set before any thread is made.
    mallopt(M_ARENA_MAX, 1);
    // A write past the file-size limit then fails with an error the history
    // writer reports, instead of killing the program half-way.
    std::signal(SIGXFSZ, SIG_IGN);
    // Qt reads the system's font configuration when a window first lays out
    // text, a good part of the start. Read here, on a thread of its own while
    // the window system connects, it is ready when the first window needs
    // it; Qt finds it loaded. The thread ends before any window is made.
    std::jthread fontConfiguration([] { FcInit(); });
    TApplication application(argc, argv);
    // Every window's texts are translated as it is made.
    const TTranslations translations;
    // The first game's pictures are read on another thread while the font
    // configuration is read and the main window is made; what the first
    // frame did not take is let go after it.
    auto ahead = std::make_unique<TPicturesAhead>(FirstGamePictures());
    fontConfiguration.join();
    application.setApplicationName("Tarvelo");
    // On Wayland the compositor finds the menu entry, and with it the icon,
    // by this name.
    application.setDesktopFileName("org.tarvelo.Tarvelo");
    application.setApplicationVersion(TARVELO_VERSION);
    const TParsedOptions parsed = ParseOptions(application.arguments());
    if (parsed.ExitStatus)
        return *parsed.ExitStatus;
    // One game at a time for a data folder: a second start brings the
    // running game's window to the front.
    TSingleInstance instance;
    if (instance.AnotherRuns()) {
        if (parsed.Options.MatchFile)
            instance.AskToOpen(*parsed.Options.MatchFile);
        else
            instance.AskToShow();
        return 0;
    }
    // In a folder the player cannot write (one shared read-only) nothing is
    // kept, and the player is told so.
    const bool writable = ::access(".", W_OK) == 0;
    // The match database is opened, and its unfinished match read, on the
    // recorder's thread while the windows are made. Only then is it known
    // whether the first frame shows the pause picture, which is read ahead
    // from then on.
    std::optional<TMatchKeeper::TOpening> opening;
    if (writable)
        Application->Guard([&] {
            auto paused = std::make_shared<std::promise<bool>>();
            ahead->ReadIf(TPicture::FileDecodedAt(PausePictureFile, TPicture::ScreenScale()),
                          paused->get_future());
            opening = TMatchKeeper::OpenAhead(
                MatchStoreFileName, [paused, asked = parsed.Options.Computer.has_value()](
                                        const std::optional<TStoredMatch>& match) {
                    // As StartingOpponent has it: the computer asked for
                    // does not resume a match between players.
                    paused->set_value(match && !match->Moves.empty() &&
                                      !(asked && match->Start.ComputerLevel < 0));
                });
        });
    // The icon is the window manager's, not part of the window's picture: it
    // is decoded and handed over after the first frame.
    application.AfterFirstFrame([&application, &ahead] {
        ahead.reset();
        application.setWindowIcon(GameIcon());
        // What the start made and let go lies scattered over the heap, where
        // free() leaves it resident.
        malloc_trim(0);
    });
    // Qt keeps the first accessible interface it makes for a control.
    TAccessibility::InstallFactory();
    application.CreateForm(Form1);
    application.CreateForm(Form2);
    application.CreateForm(Form3);
    Form1->Windows = {Form2, Form3, Form3->Image1};
    TAccessibility accessibility(*Form1, *Form2);
    // Player 2 is a player until the computer is chosen: at the start, or by
    // OK in the settings.
    TOpponent opponent(*Form1, *Form2);
    // The matches are kept beside the history; a database that cannot be
    // had (another user's, say) is reported, and the game goes on without
    // keeping them.
    std::unique_ptr<TMatchKeeper> keeper;
    std::optional<TStoredMatch> unfinished;
    // The opponent of the most recent match, when no match is resumed and
    // none is asked for.
    int remembered = -1;
    if (!writable)
        application.AfterFirstFrame([] { ShowMessage(Form1, TMatchKeeper::NotKeptNotice()); });
    else
        Application->Guard([&] {
            const auto level = [&opponent] { return opponent.Level(); };
            keeper = opening ? std::make_unique<TMatchKeeper>(*Form1, std::move(*opening), level)
                             : std::make_unique<TMatchKeeper>(*Form1, MatchStoreFileName, level);
            unfinished = keeper->Unfinished();
            if (!unfinished && !parsed.Options.Computer)
                remembered = keeper->LastComputerLevel();
        });
    // --computer: the computer plays player 2, as it does in a match resumed
    // with it.
    bool resumed = unfinished.has_value();
    const std::optional<TLevel> level =
        StartingOpponent(parsed.Options.Computer, resumed,
                         unfinished ? unfinished->Start.ComputerLevel : -1, remembered);
    if (!resumed)
        unfinished.reset();
    if (level)
        opponent.PlayComputer(*level);
    if (keeper) {
        Application->Guard([&] {
            if (unfinished)
                keeper->Resume(*unfinished);
            else
                keeper->RecordCurrentGame();
        });
        if (const QString notice = keeper->Notice(); !notice.isEmpty())
            application.AfterFirstFrame([notice] { ShowMessage(Form1, notice); });
        // The window closing, the session ending, SIGTERM and SIGHUP all
        // write what is kept before the program ends.
        QObject::connect(&application, &QCoreApplication::aboutToQuit,
                         [&keeper] { Application->Guard([&keeper] { keeper->Close(); }); });
        QObject::connect(&application, &QGuiApplication::commitDataRequest,
                         [&keeper] { Application->Guard([&keeper] { keeper->Save(); }); });
    }
    // Match files and the history's rows open their replays; FILE on the
    // command line opens once the main window is on its screen.
    TReplays replays(*Form1, *Form3, keeper.get());
    if (parsed.Options.MatchFile)
        application.AfterFirstFrame([&replays, path = *parsed.Options.MatchFile] {
            Application->Guard(
                [&] { replays.OpenFile(QFile::decodeName(QByteArray::fromStdString(path))); });
        });
    instance.ShowAsked = [] {
        Form1->show();
        Form1->raise();
        Form1->activateWindow();
    };
    // A match file opened while the game runs comes here.
    instance.OpenAsked = [&replays](const std::string& path) {
        Application->Guard(
            [&] { replays.OpenFile(QFile::decodeName(QByteArray::fromStdString(path))); });
    };
    const TEndSignals endSignals([] { Form1->close(); });
    return application.Run();
}
