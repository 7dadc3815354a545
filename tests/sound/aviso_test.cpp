// The voice through a screen reader's notifications (Windows' UI Automation in the game), with
// a fake reader: one notification a sentence, in order, each after the time the one before takes
// to say; the effects stay recordings; without a reader, or where the system has no
// notifications, every clip is a recording.

#include <QCoreApplication>
#include <QString>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "comum.h"
#include "leitortela.h"
#include "notificacao.h"

namespace testesom {
namespace {

// What the player heard, in order: the reader's notifications and the recordings.
struct ouvido {
  std::string o;  // "aviso: ..." or the clip's name
  relogio::time_point quando;
};

struct ouvinte {
  std::vector<ouvido> linha;
  bool pronto = true;
  bool recusa = false;
  std::vector<std::string> sos() const {
    std::vector<std::string> r;
    for (const auto& x : linha) r.push_back(x.o);
    return r;
  }
};

class leitorfalso : public mplib::anunciador {
 public:
  explicit leitorfalso(std::shared_ptr<ouvinte> o) : o_(std::move(o)) {}
  bool pronto() override { return o_->pronto; }
  bool anuncia(const QString& frase) override {
    if (o_->recusa) return false;
    o_->linha.push_back({"aviso: " + frase.toStdString(), relogio::now()});
    return true;
  }

 private:
  std::shared_ptr<ouvinte> o_;
};

// The recordings, on the device-less player, each start written down.
class gravacoes : public mplib::tocador {
 public:
  explicit gravacoes(std::shared_ptr<ouvinte> o) : o_(std::move(o)) {}
  bool abre(const std::string& arquivo, std::string& erro) override {
    aberto_ = arquivo;
    return p_->abre(arquivo, erro);
  }
  bool toca(std::string& erro) override {
    if (!p_->toca(erro)) return false;
    o_->linha.push_back({aberto_, relogio::now()});
    return true;
  }
  void para() override { p_->para(); }
  bool tocando() override { return p_->tocando(); }

 private:
  std::shared_ptr<ouvinte> o_;
  std::unique_ptr<mplib::tocador> p_ = mplib::tocadorsemsom();
  std::string aberto_;
};

using strings = std::vector<std::string>;

class aviso : public fila {
 protected:
  void SetUp() override {
    fila::SetUp();
    apoio::aplicacao();
    clipes({{"dardo.wav", 100}, {"namesa.wav", 100}, {"6.wav", 100}, {"e.wav", 100},
            {"dom2.wav", 100}, {"quemsai.wav", 100}, {"bambu.wav", 100}, {"mexe1.wav", 100},
            {"mexe2.wav", 100}});
    mplib::usatocador(
        mplib::tocadoraviso(std::make_unique<gravacoes>(o), std::make_unique<leitorfalso>(o)));
    mplib::defineleitorativo(true);
  }
  void TearDown() override {
    mplib::defineleitorativo(false);
    fila::TearDown();
  }
  // A move of the game: everything queued in one handler, then the wait for silence.
  void joga(const strings& nomes) {
    for (const auto& n : nomes) mplib::falar(n);
    mplib::esperacalado();
  }
  std::shared_ptr<ouvinte> o = std::make_shared<ouvinte>();
};

const strings lance = {"dardo.wav", "namesa.wav", "6.wav",     "e.wav",     "6.wav",
                       "dom2.wav",  "quemsai.wav", "bambu.wav", "mexe1.wav", "mexe2.wav"};

TEST_F(aviso, UmaNotificacaoPorFraseEmOrdemEOsEfeitosGravados) {
  joga(lance);
  EXPECT_EQ(o->sos(), (strings{"aviso: dardo na mesa seis e seis", "dom2.wav",
                               "aviso: você sai bambu", "aviso: embaralhando",
                               "aviso: distribuindo"}));
  // Every clip started in the journal and in the history, as with the recordings.
  EXPECT_EQ(mplib::iniciados(), lance);
  // Nothing follows a sentence before the reader has had the time to say it.
  ASSERT_EQ(o->linha.size(), 5u);
  for (std::size_t i = 0; i + 1 < o->linha.size(); ++i) {
    const auto& a = o->linha[i];
    if (a.o.rfind("aviso: ", 0) != 0) continue;
    const auto d = mplib::duracaofala(QString::fromStdString(a.o.substr(7)));
    EXPECT_GE(o->linha[i + 1].quando - a.quando, d) << a.o << " then " << o->linha[i + 1].o;
  }
}

// The same move with no reader running, and with a reader where the system takes no
// notifications: all recordings, one a clip.
TEST_F(aviso, SemLeitorOuSemNotificacoesTudoGravado) {
  for (const bool comleitor : {false, true}) {
    SCOPED_TRACE(comleitor ? "reader, no notifications" : "no reader");
    o->linha.clear();
    o->pronto = !comleitor;
    mplib::defineleitorativo(comleitor);
    joga(lance);
    EXPECT_EQ(o->sos(), lance);
  }
}

// A reader turned on in the middle of the game gets the next sentence; turned off, the next
// one is a recording again.
TEST_F(aviso, SegueOLeitorQueLigaEDesliga) {
  mplib::defineleitorativo(false);
  joga({"mexe1.wav"});
  mplib::defineleitorativo(true);
  joga({"mexe2.wav"});
  mplib::defineleitorativo(false);
  joga({"dardo.wav"});
  EXPECT_EQ(o->sos(), (strings{"mexe1.wav", "aviso: distribuindo", "dardo.wav"}));
}

// A cut drops the sentence the game still held and what was queued behind it; the next one
// goes at once, not after the time of the one cut.
TEST_F(aviso, CortarLargaOQueAindaNaoFoiDado) {
  mplib::falar("mexe1.wav");
  mplib::falar("mexe2.wav");
  mplib::falaragora("dardo.wav");
  mplib::esperacalado();
  EXPECT_EQ(o->sos(), strings{"aviso: dardo"});

  o->linha.clear();
  mplib::falar("quemsai.wav");
  mplib::falar("bambu.wav");
  // Handed over, but not yet said.
  for (int i = 0; i < 200 && o->linha.empty(); ++i) {
    QCoreApplication::processEvents();
    std::this_thread::sleep_for(milliseconds(5));
  }
  ASSERT_TRUE(mplib::falando());
  ASSERT_EQ(o->sos(), strings{"aviso: você sai bambu"});
  const auto corte = relogio::now();
  mplib::falaragora("mexe2.wav");
  mplib::esperacalado();
  ASSERT_EQ(o->sos(), (strings{"aviso: você sai bambu", "aviso: distribuindo"}));
  EXPECT_LT(o->linha[1].quando - corte, mplib::duracaofala(QStringLiteral("você sai bambu")));
}

// A system that refuses a notification: that sentence and the rest are said by the recordings.
TEST_F(aviso, RecusadaVoltaAsGravacoes) {
  o->recusa = true;
  joga({"dardo.wav", "namesa.wav", "6.wav", "dom2.wav", "mexe1.wav"});
  EXPECT_EQ(o->sos(), (strings{"dardo.wav", "namesa.wav", "6.wav", "dom2.wav", "mexe1.wav"}));
}

// A player replaced while its sentence waits for the event loop gives nothing to the reader.
TEST_F(aviso, TrocadoAntesDeDarNaoDaNada) {
  mplib::falar("mexe1.wav");
  mplib::usatocador(mplib::tocadorsemsom());
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  EXPECT_TRUE(o->linha.empty());
}

TEST(duracaofala, CresceComAsPalavras) {
  using std::chrono::milliseconds;
  EXPECT_EQ(mplib::duracaofala(QString()), milliseconds(0));
  EXPECT_EQ(mplib::duracaofala(QStringLiteral("   ")), milliseconds(0));
  // "embaralhando" takes espeak-ng 0.86 s at 175 words a minute; the estimate must not be
  // shorter, nor far longer.
  const auto curta = mplib::duracaofala(QStringLiteral("embaralhando"));
  EXPECT_GE(curta, milliseconds(860));
  EXPECT_LE(curta, milliseconds(1300));
  const auto longa = mplib::duracaofala(QStringLiteral("Agora escolha seu primeiro oponente"));
  EXPECT_GE(longa, milliseconds(2200));
  EXPECT_LE(longa, milliseconds(3000));
}

}  // namespace
}  // namespace testesom
