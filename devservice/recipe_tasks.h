#pragma once

#include "devservice/assistant_routes.h"

namespace devservice {

// A recipe run is a scripted task. The recipe's own member "_run" (never sent) names its script:
//
//   approval  (the default) the task waits at once for the approval of its tool step; approved, it
//             ends as succeeded with the final message, rejected as cancelled
//   steps     the task starts running and takes one step per poll: the model, a tool, then it waits
//             for an approval; approved, it runs once more and then ends with the final message
//   instant   the first answer is already the succeeded task with its final message
//   fail      the task runs one poll, then fails on a tool step without a message
//
// What the run was given (its parameters, or its text) is the approval's arguments and part of
// the final message, so a test can see what arrived.
bool isRecipeTask(const AssistantStore::Json &task);

// The list as GET …/recipes answers it, without the stand-in's own members.
AssistantStore::Json wireRecipes(const std::vector<AssistantStore::Json> &recipes);

// Starts the task of a run whose input the route has checked, and counts the run on the recipe.
// Gives the task's wire form. Runs under the state lock.
AssistantStore::Json startRecipeTask(AssistantStore &store, AssistantStore::Json &recipe,
                                     const AssistantStore::Json &params, const AssistantStore::Json &text);

// A recipe task as GET …/tasks/{id} shows it: a running script first takes its next step.
AssistantStore::Json pollRecipeTask(AssistantStore &store, AssistantStore::Json &task);

// After the task's approval was answered (its approval closed, its waiting step marked): where
// the script goes from there.
void settleRecipeDecision(AssistantStore &store, AssistantStore::Json &task, bool approved);

} // namespace devservice
