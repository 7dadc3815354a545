// The recordings' folder removed while the game sits in it, and put back at the same path: the
// loss is said once, as at the start, and the voice finds the folder again by its path.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "comum.h"

namespace {

using testesom::fila;
using strings = std::vector<std::string>;

TEST_F(fila, PastaRemovidaDitaUmaVezEReencontradaNoMesmoCaminho) {
#ifdef _WIN32
  // Windows refuses to remove the folder a program works in, so it cannot vanish under the game.
  GTEST_SKIP() << "the working folder cannot be removed on Windows";
#endif
  for (edicao e : {edicao::zumbar, edicao::zumbarino}) {
    const std::string programa = e == edicao::zumbar ? "zumbar" : "zumbarino";
    SCOPED_TRACE(programa);
    mplib::reinicia();
    mplib::defineedicao(e);
    mplib::usatocador(mplib::tocadorsemsom());
    apoio::pastaclipes clipes({"a.wav", "b.wav", "c.wav"}, 30);
    const std::string caminho = clipes.pasta();
    const std::string aviso =
        programa + ": nenhuma gravação encontrada na pasta " + caminho + "; o jogo segue sem voz\n";
    mplib::falar("a.wav");
    mplib::esperacalado();
    mplib::esperafalando();  // the earlier edition's wait ends as the clip starts
    ASSERT_EQ(mplib::iniciados(), strings{"a.wav"});

    // Gone with a sentence under way, whose clips were queued while their files were there.
    ::testing::internal::CaptureStderr();
    mplib::limpadiario();
    mplib::falar("a.wav");
    mplib::falar("b.wav");
    mplib::falar("c.wav");
    std::filesystem::remove_all(caminho);
    mplib::esperacalado();
    for (int i = 0; i < 3; ++i) mplib::falar("b.wav");
    mplib::esperacalado();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), aviso);
    EXPECT_EQ(mplib::iniciados(), strings{"a.wav"});

    // Back at the same path, empty at first, then with its recordings: heard from then on.
    ASSERT_TRUE(std::filesystem::create_directory(caminho));
    ::testing::internal::CaptureStderr();
    mplib::limpadiario();
    mplib::falar("b.wav");
    clipes.poe("b.wav", 30);
    clipes.poe("c.wav", 30);
    // Past the millisecond in which a look-up's answer stands.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    mplib::falar("b.wav");
    mplib::falar("c.wav");
    mplib::esperacalado();
    EXPECT_EQ(mplib::iniciados(), (strings{"b.wav", "c.wav"}));
    std::error_code erro;
    EXPECT_TRUE(std::filesystem::equivalent(std::filesystem::current_path(erro), caminho, erro));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");

    // Gone a second time: said again, once.
    ::testing::internal::CaptureStderr();
    std::filesystem::remove_all(caminho);
    mplib::falar("b.wav");
    mplib::falar("c.wav");
    mplib::esperacalado();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), aviso);
  }
}

// A clip missing from a folder that is still there is skipped in silence, as ever: the folder's
// loss is not said.
TEST_F(fila, ClipeQueFaltaNumaPastaQueExisteNadaDiz) {
  clipes({{"a.wav", 30}});
  mplib::falar("a.wav");
  mplib::esperacalado();
  ::testing::internal::CaptureStderr();
  pasta().tira("a.wav");
  mplib::falar("a.wav");
  mplib::falar("b.wav");
  mplib::esperacalado();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

}  // namespace
