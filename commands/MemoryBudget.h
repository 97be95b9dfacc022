#pragma once

#include <cstdint>
#include <string>

// The bytes this process can still allocate, as far as the system tells: the memory and swap
// it has available, and the room left under the process's address-space and data limits.
std::uint64_t availableMemory();

// The room left under the memory limits of the process's control groups (a container's or a
// systemd unit's), as told by a file in the format of /proc/self/cgroup and the control group
// files below sysRoot (/sys/fs/cgroup); the largest number where no limit is set.
std::uint64_t memoryRoomInControlGroups(const std::string& procCgroup, const std::string& sysRoot);
