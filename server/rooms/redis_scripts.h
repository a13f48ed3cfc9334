// The Lua scripts that change rooms in Redis, each one atomic step. A room is the hash
// pf:room:CODE {rev, snap, owner, addr}; pf:rooms and pf:own:s:KEY / pf:own:a:ADDRESS are
// sorted sets of codes scored by the time (ms since the epoch) the room expires, so the room
// cap and the per-client limits count live rooms only. Changes are published on pf:ch:CODE as
// "rev\nsnapshot\nstate".
#pragma once

namespace pf::server::redis_scripts {

// KEYS room rooms ownS ownA; ARGV now ttl perSession perAddress max reserved snap owner addr
// code state. {1, 1} when created; {0} when the code is taken; {2, bySession, byAddress, live}
// when the limits refuse it.
inline constexpr const char* kCreate = R"lua(
local now = tonumber(ARGV[1])
for i = 2, 4 do redis.call('ZREMRANGEBYSCORE', KEYS[i], '-inf', now) end
if redis.call('EXISTS', KEYS[1]) == 1 then return {0} end
local s = redis.call('ZCARD', KEYS[3])
local a = redis.call('ZCARD', KEYS[4])
local n = redis.call('ZCARD', KEYS[2])
local max = tonumber(ARGV[5])
if s >= tonumber(ARGV[3]) or a >= tonumber(ARGV[4]) or n >= max
   or (a > 0 and n + tonumber(ARGV[6]) >= max) then
  return {2, s, a, n}
end
local ttl = tonumber(ARGV[2])
redis.call('HSET', KEYS[1], 'rev', 1, 'snap', ARGV[7], 'owner', ARGV[8], 'addr', ARGV[9])
redis.call('PEXPIRE', KEYS[1], ttl)
for i = 2, 4 do redis.call('ZADD', KEYS[i], now + ttl, ARGV[10]) end
return {1, 1}
)lua";

// KEYS room; ARGV rev snap channel state. The next revision when `rev` is still the stored one,
// 0 when another change came first, -1 when the room is gone.
inline constexpr const char* kChange = R"lua(
local rev = redis.call('HGET', KEYS[1], 'rev')
if not rev then return -1 end
if tonumber(rev) ~= tonumber(ARGV[1]) then return 0 end
local next = tonumber(rev) + 1
redis.call('HSET', KEYS[1], 'rev', next, 'snap', ARGV[2])
redis.call('PUBLISH', ARGV[3], next .. '\n' .. ARGV[2] .. '\n' .. ARGV[4])
return next
)lua";

// ARGV now, then (code ttl owner addr) per room that still has someone connected: pushes its
// expiry back.
inline constexpr const char* kTouch = R"lua(
local now = tonumber(ARGV[1])
for i = 2, #ARGV, 4 do
  local code, ttl = ARGV[i], tonumber(ARGV[i + 1])
  if redis.call('PEXPIRE', 'pf:room:' .. code, ttl) == 1 then
    redis.call('ZADD', 'pf:rooms', 'XX', now + ttl, code)
    redis.call('ZADD', 'pf:own:s:' .. ARGV[i + 2], 'XX', now + ttl, code)
    redis.call('ZADD', 'pf:own:a:' .. ARGV[i + 3], 'XX', now + ttl, code)
  end
end
return 1
)lua";

// KEYS room; ARGV now ttl rev snap owner addr code. Writes back a room a process still holds
// when Redis lost it (restarted without its data) or holds an older revision.
inline constexpr const char* kRestore = R"lua(
local rev = tonumber(redis.call('HGET', KEYS[1], 'rev') or '0')
if rev >= tonumber(ARGV[3]) then return 0 end
local now, ttl = tonumber(ARGV[1]), tonumber(ARGV[2])
redis.call('HSET', KEYS[1], 'rev', ARGV[3], 'snap', ARGV[4], 'owner', ARGV[5], 'addr', ARGV[6])
redis.call('PEXPIRE', KEYS[1], ttl)
redis.call('ZADD', 'pf:rooms', now + ttl, ARGV[7])
redis.call('ZADD', 'pf:own:s:' .. ARGV[5], now + ttl, ARGV[7])
redis.call('ZADD', 'pf:own:a:' .. ARGV[6], now + ttl, ARGV[7])
return 1
)lua";

}  // namespace pf::server::redis_scripts
