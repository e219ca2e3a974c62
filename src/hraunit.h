#pragma once

#include "boardgeometry.h"
#include "rules.h"

#include <QImage>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>

class QAction;
class QLabel;
class TCanvas;
class TImage;
class TTimer;

// What a game takes from the machine: the millisecond clock that seeds each
// new board, and the sleep of the pauses that show a move step by step.
struct TPlatform {
    std::function<std::uint32_t()> TickCount;
    std::function<void(int milliseconds)> Sleep;

    static TPlatform System();
};

// The name with every space replaced by '_', for the space-separated history.
std::string VYMAZMEDZ(const std::string& NICK);

// The waiting stone: the stone the player on move is about to insert, shown
// in its own image control at one of the fifteen entry slots.
class TKamen {
public:
    TKamen(TImage* OBR, int INDEX, const QImage* B);
    void PREKRESLI(int INDEX, const QImage* B);

private:
    friend class THra;
    friend struct THraTestAccess;

    int POZ = 14;
    int TYP = 0;
    const QImage* BMP = nullptr; // one of the game's tiles, not owned
    TImage* C2 = nullptr;        // the waiting-stone image, not owned
};

// One match: the board, both players' points, whose turn it is, and the
// controls of the main window it draws on and switches (none of them owned).
class THra {
public:
    THra(TImage* CC, TImage* IMAGE2, TImage* HRAC11, TImage* HRAC22, TImage* SIPKAA, TImage* PAUZA,
         QLabel* LABEL1, QLabel* LABEL2, QLabel* LABEL3, QLabel* LABEL4, int TAHLIMIT1,
         int BODLIMIT1, TTimer* CAS1, TTimer* CAS2, QAction* MENUITEM4,
         TPlatform platform = TPlatform::System());
    virtual ~THra();
    THra(const THra&) = delete;
    THra& operator=(const THra&) = delete;

    void NOVYTAH();

    void VYTVORPOLE();
    void KONTROLAPOLA();
    void VYKRESLIPOLE();
    void NASTAVKAMEN(int POZ);
    void WAIT(int MILLISEC);

    void POHNIKAMEN(int X, int Y);
    void CLICK();

    void PUSHKAMEN();
    void POSUNVPRAVO();
    void POSUNVLAVO();
    void POSUNDOLE();
    void GRAVITACIA_STLPEC(int J);

    void NAJDI_NTICE(int POCETNTIC);
    void ODSTRAN_GRAVITACIA(int IZ, int IK, int JZ, int JK, int N, int CISNTICE);
    void OBODUJ(int N, int TYP, int CISNTICE);

    void ZAPISDOSUBORU();
    void HISTORIA();

    void PAUZA();
    void NASTAVENIA();

    bool KLIK = false;
    bool KONIEC = false;
    std::int32_t KROK = 0;
    std::int32_t TAHLIMIT = 0;

private:
    friend struct THraTestAccess;

    // Random(n): 0..n-1, every value equally likely.
    int Random(int n);
    void FillBoard();

    TPlatform Platform;
    std::mt19937 RandGen;

    TCanvas* C = nullptr;
    TImage* IMAGE = nullptr;
    TImage* HRAC1 = nullptr;
    TImage* HRAC2 = nullptr;
    TImage* SIPKA = nullptr;
    TImage* PAUZAIMG = nullptr;
    bool PRVY = false;
    std::unique_ptr<TKamen> KAMEN;
    QLabel* BODYLAB1 = nullptr;
    QLabel* BODYLAB2 = nullptr;
    QLabel* NAZOVHRACA1 = nullptr;
    QLabel* NAZOVHRACA2 = nullptr;
    std::array<QImage, 7> BMP;
    std::int32_t PX = 0;
    std::int32_t PY = 0;
    std::int32_t BODY1 = 0;
    std::int32_t BODY2 = 0;
    std::int32_t BODLIMIT = 0;
    TPole POLE{};
    QImage PNG;
    QImage PNG1;
    QImage PNG2;
    QImage PNG3;
    std::unique_ptr<QImage> PNG4;
    TTimer* TIMER1 = nullptr;
    TTimer* TIMER2 = nullptr;
    QAction* POKRACOVAT = nullptr;
};
