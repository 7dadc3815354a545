#include "nomes.h"

namespace nomes {

std::string clipnome(const std::string& nome) { return nome + ".wav"; }

std::string clipvalor(int v) { return std::to_string(v) + ".wav"; }

std::string clipn(int n) { return std::to_string(n) + "n.wav"; }

// Tiles are counted in the feminine ("uma", "duas") up to two; from three on the words have one
// form, recorded once as the n clips.
std::string clipcontagem(int n) {
  if (n >= 0 && n <= 2) return std::to_string(n) + "a.wav";
  return clipn(n);
}

std::string clipopo(int k) { return "opo" + std::to_string(k) + ".wav"; }

const std::vector<std::string>& elenco() {
  static const std::vector<std::string> nomes{"bambu",  "dardo",  "espora",  "faisca", "gaviao",
                                              "jabuti", "lontra", "marreco", "nevoa",  "pipoca",
                                              "quati",  "tucano", "vagalume"};
  return nomes;
}

const std::vector<std::string>& catalogo() {
  static const std::vector<std::string> clipes = [] {
    std::vector<std::string> c{
        "mexe1.wav",    "dom1.wav",   "mexe2.wav",    "dom3.wav",     "dom2.wav",     "quemsai.wav",
        "namesa.wav",   "boo.wav",    "namesaha.wav", "e.wav",        "tem.wav",      "ponto.wav",
        "pontos.wav",   "pedra.wav",  "pedras.wav",   "bateucom.wav", "gpontos.wav",  "anula.wav",
        "vencedor.wav", "palmas.wav", "pedrames.wav", "pedrasao.wav", "qualpont.wav", "fimjogo.wav",
        "inic1.wav",    "inic2.wav",  "jogarout.wav", "sim.wav",      "nao.wav",      "ajuda.wav",
        "jaaberto.wav"};
    // Four in pairs: the count list's answer, the pair in the reports, the winning pair.
    for (const char* n : {"duplas.wav", "dupla.wav", "vencedup.wav"}) c.push_back(n);
    // A table at a server: a refused move, out of turn, the connection, another player away.
    for (const char* n : {"rmpassa.wav", "rmvez.wav", "rmrecusa.wav", "rmerro.wav", "rmcaiu.wav",
                          "rmvoltou.wav", "rmfora.wav", "rmvolta.wav"})
      c.push_back(n);
    // The way to a table of people: its questions, the waiting room, the server's refusals.
    for (const char* n :
         {"rmpessoa.wav", "rmmesaq.wav",  "rmcriar.wav",  "rmentrar.wav", "rmvoltar.wav",
          "rmcodq.wav",   "rmcod5.wav",   "rmapagou.wav", "rmligand.wav", "rmsemsrv.wav",
          "rmcriada.wav", "rmcodigo.wav", "rmlugar.wav",  "rmlivre.wav",  "rmnolug.wav",
          "rmvoce.wav",   "rmcomput.wav", "rmentrou.wav", "rmsaiu.wav",   "rmperdeu.wav",
          "rmcomeca.wav", "rmsair.wav",   "rmespera.wav", "rmvcria.wav",  "rmcaiuv.wav",
          "rmencerr.wav", "rmemesa.wav",  "rmenome.wav",  "rmelotad.wav", "rmecomec.wav",
          "rmecheio.wav", "rmecriad.wav", "rmeversa.wav", "rmmesfim.wav"})
      c.push_back(n);
    // The waiting room's seat moves, pairs and count.
    for (const char* n : {"rmpassou.wav", "rmdupcom.wav", "rmnjogad.wav", "rmmesade.wav",
                          "rmjogado.wav", "rmepouco.wav", "rmeocupa.wav"})
      c.push_back(n);
    for (const auto& n : elenco()) c.push_back(clipnome(n));
    for (int v = 0; v <= 6; ++v) c.push_back(clipvalor(v));
    // "2n.wav", the first item of the player count list, is one of these.
    for (int n = 0; n <= 14; ++n) c.push_back(clipn(n));
    for (int n = 0; n <= 2; ++n) c.push_back(clipcontagem(n));
    for (int k = 1; k <= 5; ++k) c.push_back(clipopo(k));
    return c;
  }();
  return clipes;
}

}  // namespace nomes
