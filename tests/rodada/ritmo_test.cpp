// The pace of a round: the table sounds that still play when muted, and which wait for the
// voice comes where around the start of a match, a round and each seat's share of the deal, in
// both editions, read from the journal of the sound queue with its times.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "apoio.h"
#include "apoiorodada.h"
#include "mplib.h"
#include "pedradomino.h"
#include "pedras.h"
#include "pessdomino.h"

using mplib::registro;
using rodadateste::frase;
using rodadateste::pedrade;
using std::chrono::milliseconds;

namespace {

std::string junta(const frase& f) {
  std::string r;
  for (const auto& n : f) r += n + " ";
  return r;
}

class ritmo : public rodadateste::mesaedicao {
 protected:
  void monta(const std::vector<std::string>& nomes) {
    d = rodadateste::mesaativa(GetParam(), nomes);
    // The queue is made before anything is muted: its creation clears the mute flag.
    mplib::falar("e.wav");
    mplib::esperacalado();
    mplib::esperafalando();
    mplib::limpadiario();
  }

  // The n-th (from 0) journal entry of this kind and name; -1 when there is none.
  static long indice(registro::tipo t, const std::string& nome, int n = 0) {
    const auto& j = mplib::diario();
    for (std::size_t i = 0; i < j.size(); ++i)
      if (j[i].t == t && j[i].nome == nome && n-- == 0) return long(i);
    return -1;
  }
  static long long desde(long de, long ate) {
    const auto& j = mplib::diario();
    return std::chrono::duration_cast<milliseconds>(j[std::size_t(ate)].quando -
                                                    j[std::size_t(de)].quando)
        .count();
  }

  bool zumbar() const { return GetParam() == edicao::zumbar; }
};

// Muted, a whole round still says its three table sounds, and nothing else: the shuffle's
// rattle, one deal sound per seat and a knock for every tile laid.
TEST_P(ritmo, SonsDaMesaTocamComOJogoMudo) {
  monta({"bambu", "dardo", "jabuti"});
  tdomino::sementefixa(11);
  mplib::mudo = true;
  d->embaralha();
  d->distribui();
  d->saida();
  tpedradomino* t = d->jogador[1]->escolhepedra(d->ponta1, d->ponta2);
  rodadateste::jogaquieto(*d, t, -1);
  d->jogamaquinas();
  const frase ouvido = ouve();
  mplib::mudo = false;
  tdomino::sementefixa(std::nullopt);
  frase esperado = {"dom1.wav", "dom3.wav", "dom3.wav", "dom3.wav"};
  ASSERT_GE(d->namesa, 1);
  esperado.insert(esperado.end(), std::size_t(d->namesa), "dom2.wav");
  EXPECT_EQ(ouvido, esperado);
}

// A new round waits for the last round's announcements to end, every clip of them, before the
// shuffle says anything; a clip among them that cannot be played leaves nothing playing until
// the next tick, and the round still waits for the clips behind it.
TEST_P(ritmo, NovaRodadaEsperaOFimDoQueSeDizia) {
  monta({"bambu", "dardo"});
  clipes->poe("vencedor.wav", 60);
  clipes->poebytes("anula.wav", "isto não é um som");
  clipes->poe("palmas.wav", 60);
  ::testing::internal::CaptureStderr();
  mplib::falar("vencedor.wav");
  mplib::falar("anula.wav");
  mplib::falar("palmas.wav");
  d->novarodada();
  ::testing::internal::GetCapturedStderr();
  const long ultimo = indice(registro::iniciado, "palmas.wav");
  const long mexe = indice(registro::enfileirado, "mexe1.wav");
  ASSERT_GE(ultimo, 0);
  ASSERT_GT(mexe, ultimo) << "the shuffle spoke before the applause had started";
  EXPECT_GE(desde(ultimo, mexe), 55) << "the shuffle spoke while the applause played";
  EXPECT_EQ(d->confere(), "");
}

// A new match waits while a clip plays (the goodbye of the selection window, for instance)
// before the shuffle.
TEST_P(ritmo, NovaPartidaEsperaOClipeQueToca) {
  monta({"bambu", "dardo"});
  clipes->poe("inic2.wav", 80);
  mplib::falar("inic2.wav");
  d->novapartida();
  const long antes = indice(registro::iniciado, "inic2.wav");
  const long mexe = indice(registro::enfileirado, "mexe1.wav");
  ASSERT_GE(antes, 0);
  ASSERT_GT(mexe, antes);
  EXPECT_GE(desde(antes, mexe), 75) << "the shuffle spoke while the clip played";
}

// Each seat's share is laid while its deal sound plays, and the next seat's sound waits for it.
TEST_P(ritmo, CadaParteDaDistribuicaoEsperaOSeuSom) {
  monta({"bambu", "dardo", "jabuti", "pipoca"});
  clipes->poe("dom3.wav", 60);
  d->embaralha();
  d->distribui();
  for (int s = 0; s < 3; ++s) {
    SCOPED_TRACE("seat " + std::to_string(s + 1));
    const long tocou = indice(registro::iniciado, "dom3.wav", s);
    const long proximo = indice(registro::enfileirado, "dom3.wav", s + 1);
    ASSERT_GE(tocou, 0);
    ASSERT_GT(proximo, tocou);
    EXPECT_GE(desde(tocou, proximo), 55);
  }
}

// The later edition's shuffle, deal and move wait until the queue is silent; the earlier
// edition's only while a clip plays. A clip that cannot be played leaves the queue with nothing
// playing until the next tick, and so tells the two apart: the earlier edition goes on at once,
// before the clips behind it have started.
TEST_P(ritmo, EsperasDaEdicaoAnteriorSoEnquantoUmClipeToca) {
  monta({"bambu", "dardo"});
  clipes->poe("vencedor.wav", 30);
  clipes->poebytes("anula.wav", "isto não é um som");
  const auto ruim = [] {
    mplib::falar("vencedor.wav");
    mplib::falar("anula.wav");  // fails when it comes up, after vencedor.wav
  };
  ::testing::internal::CaptureStderr();

  ruim();
  d->embaralha();
  const long mexe1 = indice(registro::iniciado, "mexe1.wav");
  const long dom1 = indice(registro::enfileirado, "dom1.wav");
  ruim();
  const std::size_t depois = mplib::diario().size();
  d->distribui();
  long mexe2 = -1, dom3 = -1;
  for (std::size_t i = depois; i < mplib::diario().size(); ++i) {
    const registro& r = mplib::diario()[i];
    if (mexe2 < 0 && r.t == registro::iniciado && r.nome == "mexe2.wav") mexe2 = long(i);
    if (dom3 < 0 && r.t == registro::enfileirado && r.nome == "dom3.wav") dom3 = long(i);
  }
  mplib::esperacalado();
  mplib::esperafalando();
  mplib::limpadiario();
  ruim();
  tpedradomino* carroca = d->pedra[27];
  d->jogapedra(carroca, -1);
  const frase antesdavolta = mplib::iniciados();
  mplib::esperacalado();
  ::testing::internal::GetCapturedStderr();

  ASSERT_GE(mexe1, 0);
  ASSERT_GE(dom1, 0);
  ASSERT_GE(mexe2, 0);
  ASSERT_GE(dom3, 0);
  EXPECT_EQ(carroca->dono, 0);
  const bool dom2ouvido =
      std::find(antesdavolta.begin(), antesdavolta.end(), "dom2.wav") != antesdavolta.end();
  if (zumbar()) {
    EXPECT_LT(mexe1, dom1) << "the shuffle's rattle came before its word was said";
    EXPECT_LT(mexe2, dom3) << "the deal began before its word was said";
    EXPECT_TRUE(dom2ouvido) << "the tile was laid before its knock";
  } else {
    EXPECT_GT(mexe1, dom1) << "the shuffle waited for the queue to fall silent";
    EXPECT_GT(mexe2, dom3) << "the deal waited for the queue to fall silent";
    EXPECT_FALSE(dom2ouvido) << "the move waited for the queue to fall silent";
  }
}

// What a new match and a new round set on the table: the start flag, the hand view written
// directly (no "pedrasao.wav", no "pedrames.wav": the game window gives the hand prompt itself).
TEST_P(ritmo, NovaPartidaENovaRodadaPoemAVistaDaMao) {
  monta({"bambu", "dardo"});
  d->setviewmao(false);  // as the game window's layout leaves it; silent before the first match
  ASSERT_EQ(d->Tag, 0);
  d->novapartida();
  EXPECT_EQ(d->Tag, 1);
  EXPECT_TRUE(d->viewmao());
  frase f = ouve();
  EXPECT_EQ(std::count(f.begin(), f.end(), "pedrasao.wav"), 0) << junta(f);
  EXPECT_EQ(std::count(f.begin(), f.end(), "pedrames.wav"), 0);

  for (tpedradomino* t : d->pedra) t->Mute = true;
  d->setviewmao(false);  // F3 during the match; the earlier edition reads the tile it focuses
  f = ouve();
  ASSERT_FALSE(f.empty());
  EXPECT_EQ(f.front(), "pedrames.wav");
  d->novarodada();
  EXPECT_EQ(d->Tag, 1);
  EXPECT_TRUE(d->viewmao());
  f = ouve();
  EXPECT_EQ(std::count(f.begin(), f.end(), "pedrasao.wav"), 0) << junta(f);
  // The fresh hand is what Tab walks.
  for (const tpedradomino* t : d->pedra) EXPECT_EQ(t->tabstop(), t->dono == 1);
}

INSTANTIATE_TEST_SUITE_P(rodada, ritmo, ::testing::Values(edicao::zumbar, edicao::zumbarino));

}  // namespace
