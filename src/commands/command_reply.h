// Answering a command: a result becomes compact JSON, an error its text as a JSON string.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "commands/command_args.h"
#include "common/json.h"
#include "common/result.h"
#include "host/app_handle.h"
#include "host/command_call.h"
#include "host/reply_handle.h"

namespace zintrel {

// Answers the value as compact JSON; when it cannot be written (a text that is not UTF-8),
// answers the JSON writer's error text instead.
void answer_json(host::ReplyHandle& reply, const Json& value);

// Answers a text that is already compact JSON.
void answer_json_text(host::ReplyHandle& reply, Result<std::string> json);

// Answers `null` on success, else the error text.
void answer_status(host::ReplyHandle& reply, const Status& status);

// Answers a list of texts as a JSON array of strings, else the error text.
void answer_strings(host::ReplyHandle& reply, const Result<std::vector<std::string>>& texts);

// Answers the error text.
void answer_error(host::ReplyHandle& reply, std::string_view error_text);

// Answers the record as `serialize` writes it, else the error text.
template <class T>
void answer_record(host::ReplyHandle& reply, const Result<T>& result, Json (*serialize)(const T&)) {
  if (!result.ok()) return answer_error(reply, result.error());
  answer_json(reply, serialize(*result));
}

// Reads the injected state of type State under the field name `state`, then lets `body` answer
// with it; a state that was never registered answers the host's text.
template <class State, class Body>
void with_state(host::AppHandle& app, host::CommandCall& call, Body body) {
  Result<std::shared_ptr<State>> state = read_state<State>(app, call, "state");
  if (!state.ok()) return answer_error(call.reply, state.error());
  body(**state);
}

// Reads the one text argument `key` (its error is the answer), then answers the record that
// `body` makes of it as answer_record does.
template <class T, class Body>
void run_with_text(host::CommandCall& call, std::string_view key, Json (*serialize)(const T&),
                   Body body) {
  Result<std::string> text = read_string_arg(call, key);
  if (!text.ok()) return answer_error(call.reply, text.error());
  answer_record<T>(call.reply, body(*text), serialize);
}

}  // namespace zintrel
