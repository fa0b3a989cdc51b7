// Closing a case whose teeth were moved since the last bookmark or plan save
// asks first. Fixtures that close whatever a test left open answer Yes while
// one of these lives; every other prompt passes on.
#pragma once

#include "app/CDisplayPanel.h"
#include "platform/ui.h"

#include <optional>

namespace testsupport {

class AnswerYesToUnkeptMoves {
public:
    AnswerYesToUnkeptMoves()
        : yes([](const platform::Prompt& p) -> std::optional<platform::Answer> {
              if (p.text == CDisplayPanel::kUnkeptMovesQuestion) return platform::Answer::Id(IDYES);
              return std::nullopt;
          }) {}

private:
    platform::Responder yes;
};

}  // namespace testsupport
