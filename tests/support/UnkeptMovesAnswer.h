// Closing a case whose teeth were moved since the last bookmark or plan save,
// or whose plan changed since it was saved, asks first. Fixtures that close
// whatever a test left open answer Yes while one of these lives; every other
// prompt passes on.
#pragma once

#include "app/CDisplayPanel.h"
#include "platform/ui.h"

#include <optional>

namespace testsupport {

class AnswerYesToUnkeptMoves {
public:
    AnswerYesToUnkeptMoves()
        : yes([](const platform::Prompt& p) -> std::optional<platform::Answer> {
              if (p.text == CDisplayPanel::kUnkeptMovesQuestion || p.text == CDisplayPanel::kUnsavedPlanQuestion)
                  return platform::Answer::Id(IDYES);
              return std::nullopt;
          }) {}

private:
    platform::Responder yes;
};

}  // namespace testsupport
