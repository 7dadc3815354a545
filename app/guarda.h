#pragma once
// Keys typed ahead of a question do not answer it: a window that asks a question (the play-again
// window, the end choice, the selection lists) takes only the keys typed once the question has
// begun to sound, and not the auto-repeats of a key held down from before.
// Thread rule: UI thread only; its filter runs inside any wait for the voice.

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <chrono>
#include <set>

class tguarda : public QObject {
  Q_OBJECT
 public:
  // The window whose keys are guarded.
  explicit tguarda(QWidget* janela);
  ~tguarda() override;

  // The question's clip was queued after the clip numbered desde (mplib::ultimonumero() taken
  // just before), and the focus goes to escopo now (nullptr: anywhere in the window). Until the
  // question begins, and for the keys typed before it began, the window's keys are dropped.
  void arma(unsigned long desde, QWidget* escopo = nullptr);
  void desarma();

  // Where a key typed at Qt's timestamp ts lies on the steady clock, learnt from the keys seen.
  static std::chrono::steady_clock::time_point quando(unsigned long long ts);

 protected:
  bool eventFilter(QObject* alvo, QEvent* e) override;

 private:
  bool deixa(QEvent* e);

  QWidget* janela_;
  bool armado_ = false;
  unsigned long pergunta_ = 0;  // 0: nothing was queued (muted, or no recording)
  std::chrono::steady_clock::time_point armadoem_{};
  QPointer<QWidget> escopo_;
  std::set<int> aceitas_;  // keys pressed since the question began: their repeats count
};
