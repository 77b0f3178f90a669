#pragma once
// Every user command (a menu item, a toolbar button, a list's click, key or
// drop, a selector's choice) runs through the command runner, which catches
// what the command throws inside the slot that started it. Nothing unwinds
// through the toolkit's own frames (QMenu, QComboBox, the drag loop), which
// do not expect exceptions.
//
// The error model: a command that meets a refused precondition says why
// (WarnAndAbort) and ends with the silent abort (SilentAbort), which the
// runner drops; a failure of the database that reached the command as
// StoreError is shown here ("Błąd:", CR, why); anything else is shown in the
// error box. The application's own catch-all (FoliantoApplication::notify)
// stays as the last resort for code that is not a command, and logs.
//
// Joining a signal to a command:
//   ConnectCommand(item, &QAction::triggered, commands, &SnippetCommands::UsunWycinekClick);
//   ConnectCommand(list, &SchemaListBox::composeRequested, this, [this] { ... });
// The slot may take fewer arguments than the signal gives, as with connect().

#include <QObject>

#include <cstddef>
#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>

// Runs command to its end; whatever it throws is reported here and goes no
// further. Returns false when the command ended by an exception, or did not
// start because another command waits for the database server
// (IsWaitingForServer).
bool RunCommand(const std::function<void()> &command) noexcept;

namespace commandrunner_detail {

template <class F, class Tuple, std::size_t... I>
constexpr bool callableWithFirst(std::index_sequence<I...>)
{
    return std::is_invocable_v<F &, std::tuple_element_t<I, Tuple> &...>;
}

// Calls f with the first N of the arguments, the most it takes.
template <std::size_t N, class F, class Tuple>
void callWithFirst(F &f, Tuple &args)
{
    if constexpr (callableWithFirst<F, Tuple>(std::make_index_sequence<N>{})) {
        [&]<std::size_t... I>(std::index_sequence<I...>) { std::invoke(f, std::get<I>(args)...); }(
            std::make_index_sequence<N>{});
    } else {
        static_assert(N > 0, "the command cannot take the signal's arguments");
        if constexpr (N > 0)
            callWithFirst<N - 1>(f, args);
    }
}

template <class Receiver, class Slot>
auto bound(Receiver *receiver, Slot slot)
{
    if constexpr (std::is_member_function_pointer_v<Slot>) {
        return [receiver, slot](auto &&...args) -> decltype(std::invoke(slot, receiver, args...)) {
            return std::invoke(slot, receiver, args...);
        };
    } else {
        return slot;
    }
}

} // namespace commandrunner_detail

template <class Sender, class Signal, class Receiver, class Slot>
QMetaObject::Connection ConnectCommand(Sender *sender, Signal signal, Receiver *receiver, Slot slot)
{
    auto command = commandrunner_detail::bound(receiver, std::move(slot));
    return QObject::connect(sender, signal, receiver, [command](auto &&...args) mutable {
        auto arguments = std::forward_as_tuple(args...);
        RunCommand([&] {
            commandrunner_detail::callWithFirst<sizeof...(args)>(command, arguments);
        });
    });
}
