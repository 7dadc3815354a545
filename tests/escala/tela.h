#pragma once
// What the tests at twice the scale share: the screen tela.cpp sets up, the voice, and the
// game's windows.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>
#include <string>
#include <vector>

#include "apoio.h"
#include "historico.h"
#include "mplib.h"
#include "roteiro.h"
#include "udom.h"
#include "udom2.h"
#include "uscore.h"
#include "usec.h"

inline std::string medida(const QRect& g) {
  return std::to_string(g.width()) + "x" + std::to_string(g.height()) + " at " +
         std::to_string(g.x()) + "," + std::to_string(g.y());
}

// The screen is the one tela.cpp described, at scale 2, before anything is shown on it.
class TelaDupla : public ::testing::Test {
 protected:
  void SetUp() override {
    roteiro::preparasom(edicao::zumbar, clipes.caminho("calaboca.$$$"));
    QScreen* s = QGuiApplication::primaryScreen();
    ASSERT_DOUBLE_EQ(s->devicePixelRatio(), 2.0);
    ASSERT_EQ(s->geometry().size(), QSize(TELA_LARGURA / 2, TELA_ALTURA / 2));
  }
  void TearDown() override { mplib::reinicia(); }

  // The window's frame on the free area of its screen.
  static void natela(const QWidget* w) {
    const QRect livre = w->screen()->availableGeometry();
    EXPECT_TRUE(livre.contains(w->frameGeometry()))
        << qPrintable(w->objectName()) << " frame " << medida(w->frameGeometry());
  }
  // The window's size and place, kept in the test's report.
  static void anota(const QWidget* w) {
    RecordProperty(w->objectName().toStdString(), medida(w->geometry()));
  }

  apoio::pastaclipes clipes{5};
};

// An environment whose windows end nothing when they close.
inline ambiente semencerrar() {
  ambiente a;
  a.encerra = [] {};
  return a;
}

// Every window of the game, none shown yet.
struct janelas {
  janelas() { j.Tag = 1; }
  std::vector<QWidget*> todas() { return {&f1, &j, &f2, &f3, historico::janela()}; }

  TForm1 f1{edicao::zumbar, semencerrar()};
  Tfrmjogo j{edicao::zumbar};
  TForm2 f2{edicao::zumbar};
  TForm3 f3;
};
