#pragma once

#include "devservice/assistant_routes.h"

#include <httplib.h>

#include <memory>
#include <string>
#include <vector>

namespace devservice {

class DevService;

// The stand-in's assistant answers every message from a script. A message chooses one by starting
// with "/" and its name ("/approval please"), or the control route queues one for the next message;
// anything else gets the default answer.
//
//   answer      a markdown answer (paragraphs, a list, a table, code, inline and display math, a
//               citation with its source) in small deltas, a receipt and the final message
//   slow        the same answer at a slow pace
//   cut         the same answer, but the stream stops mid-answer as a dropped connection does
//   thinking    an answer that begins with its thinking section
//   preview     an answer with code the preview shows: an HTML page, an SVG picture, a Mermaid diagram
//   error       an error event instead of an answer
//   balance     a 402 for a balance that is too low, before any event
//   free-limit  a refusal of the free allowance ("monthly"), before any event
//   task        the turn goes on as a task, polled through running to success with a file
//   task-fail   the same, ending as failed with its final message
//   approval    the same, stopping to wait for the approval of a local file write
//   approval-edit     … of a local file edit        approval-command  … of a local command
//   approval-read     … of a local read-only tool   approval-other    … of another server's tool
//               The control route can replace any member of the next approval ({"approval": {…}}),
//               so that its arguments can be of any JSON kind and its expiry near or past.
//   device      a task that asks the paired PC's local files server for a listing of its first
//               workspace and then, once the user allowed the write, writes a note there, through
//               the device-call queue; it fails when the PC leaves a call unanswered until the
//               call expires (300 seconds after it was queued)
//   image       an answer with a generated picture (PNG)
//   image-expired     … whose file expired an hour ago   image-missing   … that the files route answers with 404
//   image-broken      … whose bytes are not a picture    file-other      a generated file that is not an image
//   images      an answer with all five files
//   receipt-free-retry, receipt-free-allowance, receipt-mixed, receipt-no-api-price,
//   receipt-small-saving, receipt-tools-unavailable
//               the answer with a receipt of that form: a free retry; paid by the free allowance
//               alone; paid by the allowance and the balance together; without an API price; a
//               saving between 0 and 0.5 %; a model that could not use the connected products
const std::vector<std::string> &assistantScriptNames();

// Answers POST …/conversations/{id}/messages. Runs under the state lock; the stream itself is
// written after the handler returns.
void answerMessage(DevService &service, AssistantStore &store, AssistantStore::Json &conversation,
                   const httplib::Request &request, httplib::Response &response);

// Answers POST …/conversations/{id}/messages/{messageId}/edit: the user message takes the new text,
// every turn after it is dropped, and the answer streams as for a message. Runs under the state lock.
void answerEdit(DevService &service, AssistantStore &store, AssistantStore::Json &conversation,
                const std::string &messageId, const httplib::Request &request, httplib::Response &response);

// Answers POST …/messages/{id}/regenerate (the answer and what follows it are replaced) and
// …/messages/{id}/stronger (a new answer of the tier "stronger" comes after the old one). The
// script is chosen by the user message before the answer. Runs under the state lock.
void answerRerun(DevService &service, AssistantStore &store, const std::string &messageId, bool stronger,
                 httplib::Response &response);

// A task as GET …/tasks/{id} shows it: a scripted task first takes its next step. Runs under the
// state lock.
AssistantStore::Json pollTask(AssistantStore &store, AssistantStore::Json &task);

// A task's wire form, without the stand-in's own bookkeeping.
AssistantStore::Json wireTask(const AssistantStore::Json &task);

// After an approval of a scripted task was decided: its final message and the conversation's copy,
// or, for the device task, the allowed call queued for the PC.
void settleDecidedTask(AssistantStore &store, AssistantStore::Json &task, const AssistantStore::Json &approval,
                       bool approved);

// Stand-in only: POST /api/dev/assistant/next {"script": name} answers the next message with that
// script; {"pause_ms": n} sets the pause between the pieces of every answer; {"approval": {…}}
// replaces members of the next scripted approval ("expires_in_s": seconds from now sets its expiry);
// {"generate": n} makes a conversation of n messages (prose, code and math) and answers its id as
// "conversation_id". Call before start.
void installAssistantControlRoute(DevService &service, std::shared_ptr<AssistantStore> store);

} // namespace devservice
