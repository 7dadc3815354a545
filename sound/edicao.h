#pragma once

// The two editions share every library; the edition is a value handed to each part when it is
// built, so one test binary can check both.
enum class edicao {
  zumbar,     // the later edition
  zumbarino,  // the earlier edition: no turn flag, no screen-reader hand-off, no embedded sounds
};
