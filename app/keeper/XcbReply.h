// SPDX-License-Identifier: MIT
// An xcb reply, which the caller must free, owned by a smart pointer.
#pragma once

#include <cstdlib>
#include <memory>

template <typename Reply>
using XcbReply = std::unique_ptr<Reply, decltype(&std::free)>;

template <typename Reply>
XcbReply<Reply> Owned(Reply* reply) {
    return XcbReply<Reply>(reply, &std::free);
}
