/*
 * Pins down the clip file names that the nomes helpers compose, and checks them against the roster
 * and the catalogue. The composed names are compared with literal strings, and the roster's names
 * are then passed through clipnome and looked up in the catalogue. No sound is played and no file
 * is opened.
 */
#include <algorithm>
#include <set>

#include "apoio.h"
#include "nomes.h"

namespace {

struct casonome {
  std::string obtido;
  std::string esperado;
};

TEST(nomes, ComposedClipNames) {
  // clipcontagem changes suffix with the number: 0 to 2 take "a" and 3 onwards take "n", so 2
  // gives "2a.wav" but 3 gives "3n.wav", the same name as clipn(3) would have.
  const casonome casos[] = {
      {nomes::clipnome("bambu"), "bambu.wav"},
      {nomes::clipnome("vagalume"), "vagalume.wav"},
      {nomes::clipvalor(0), "0.wav"},
      {nomes::clipvalor(6), "6.wav"},
      {nomes::clipn(0), "0n.wav"},
      {nomes::clipn(1), "1n.wav"},
      {nomes::clipn(14), "14n.wav"},
      {nomes::clipcontagem(0), "0a.wav"},
      {nomes::clipcontagem(1), "1a.wav"},
      {nomes::clipcontagem(2), "2a.wav"},
      {nomes::clipcontagem(3), "3n.wav"},
      {nomes::clipcontagem(7), "7n.wav"},
      {nomes::clipcontagem(14), "14n.wav"},
      {nomes::clipopo(1), "opo1.wav"},
      {nomes::clipopo(4), "opo4.wav"},
      {nomes::clipopo(5), "opo5.wav"},
  };
  for (const auto& c : casos) EXPECT_EQ(c.obtido, c.esperado);
}

TEST(nomes, RosterHasThirteenNamesInAlphabeticalOrder) {
  const auto& e = nomes::elenco();
  EXPECT_EQ(e.size(), 13u);
  // is_sorted lets equal neighbours through, so a repeated name would not fail here.
  EXPECT_TRUE(std::is_sorted(e.begin(), e.end()));
  EXPECT_EQ(e.front(), "bambu");
  EXPECT_EQ(e.back(), "vagalume");
}

TEST(nomes, CatalogueHas126DistinctClips) {
  const auto& c = nomes::catalogo();
  // The set drops repeats, so both sizes being 126 proves that no clip is listed twice.
  const std::set<std::string> distintos(c.begin(), c.end());
  EXPECT_EQ(c.size(), 126u);
  EXPECT_EQ(distintos.size(), 126u);
  // The suffix alone takes four characters, so a longer size means something stands before it.
  for (const auto& n : c) EXPECT_TRUE(n.size() > 4 && n.ends_with(".wav")) << n;
  for (const auto& n : nomes::elenco()) EXPECT_TRUE(distintos.count(nomes::clipnome(n))) << n;
  for (const char* n :
       {"2n.wav", "14n.wav", "2a.wav", "6.wav", "opo4.wav", "fimjogo.wav", "namesaha.wav",
        "dom1.wav", "nao.wav", "ajuda.wav", "opo5.wav", "duplas.wav", "dupla.wav", "vencedup.wav",
        "jaaberto.wav", "rmpassou.wav", "rmnjogad.wav"})
    EXPECT_TRUE(distintos.count(n)) << n;
  // Counts stop using "a" after 2, so a "3a.wav" entry would never be asked for by clipcontagem.
  EXPECT_FALSE(distintos.count("3a.wav"));
  EXPECT_FALSE(distintos.count("15n.wav"));
}

}  // namespace
