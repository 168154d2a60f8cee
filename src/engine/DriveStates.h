#pragma once

#include <initializer_list>

#include <QtGlobal>

// The state of one destination as its row shows it; the numbers are stored and compared.
enum TDriveState {
    dsUnknown,
    dsStarting,
    dsTesting,
    dsWaiting,
    dsFormatting,
    dsEmptying,
    dsDeletingDirs,
    dsCopying,
    dsVerifying,
    dsCancelling,
    dsEmpty,
    dsNotConnected,
    dsFailed,
    dsOverSize,
    dsFileTooBig,
    dsDriveTooBig,
    dsDirOverlap,
    dsDifferent,
    dsWrongFormat,
    dsComplete,
    dsUnverified,
    dsRemoved,
    dsLost,
    dsShuttingDown
};

enum TDriveWarning { dwOverSize, dwProjectMismatch };

// A set of warnings; a row shows them beside its state.
class TDriveWarnings {
public:
    constexpr TDriveWarnings() = default;
    constexpr bool Contains(TDriveWarning w) const { return (FBits & Bit(w)) != 0; }
    constexpr void Include(TDriveWarning w) { FBits |= Bit(w); }
    constexpr bool Empty() const { return FBits == 0; }
    constexpr bool operator==(const TDriveWarnings&) const = default;

private:
    static constexpr quint8 Bit(TDriveWarning w) { return quint8(1u << int(w)); }
    quint8 FBits = 0;
};

// Whether a destination takes a project, takes none, or is the source of a new one.
enum TConnectState { csDisabled, csConnectable, csMaster };

// A set of states: the steps of a job, or one of the named groups below.
class TDriveStates {
public:
    constexpr TDriveStates() = default;
    constexpr TDriveStates(std::initializer_list<TDriveState> states) {
        for (const TDriveState s : states)
            FBits |= Bit(s);
    }
    constexpr bool Contains(TDriveState s) const { return (FBits & Bit(s)) != 0; }
    constexpr void Include(TDriveState s) { FBits |= Bit(s); }
    constexpr void Exclude(TDriveState s) { FBits &= ~Bit(s); }
    constexpr bool operator==(const TDriveStates&) const = default;

private:
    static constexpr quint32 Bit(TDriveState s) { return quint32(1) << int(s); }
    quint32 FBits = 0;
};

constexpr TDriveStates ExecutingStates{dsTesting,      dsWaiting, dsFormatting, dsEmptying,
                                       dsDeletingDirs, dsCopying, dsVerifying,  dsCancelling};
constexpr TDriveStates IdleStates{dsUnknown,   dsStarting,    dsEmpty,    dsNotConnected, dsFailed,
                                  dsDifferent, dsWrongFormat, dsComplete, dsUnverified};
constexpr TDriveStates FinishedStates{dsFailed, dsDifferent, dsWrongFormat, dsComplete};
constexpr TDriveStates FailedOrRemovedStates{dsFailed, dsRemoved, dsLost};
