#!/usr/bin/env bash
# The game's backend on this machine: a PostgreSQL cluster of its own and Parse Server, both on
# 127.0.0.1, kept in a folder of the caller's choosing (never the system's cluster).
#
#   scripts/backend.sh start DIR [--test]
#                                  starts both and the social graph's stand-in
#                                  (backend/graph-standin, with the fixture players of its
#                                  fixtures.json, friends of each other); free ports are picked, so
#                                  two runs can stand side by side; writes DIR/config.json, a game
#                                  config that points at it, and DIR/backend.env (addresses, ports,
#                                  keys, process ids); a DIR used before keeps its data and keys.
#                                  --test opens the stand-in's control API (/control/) for tests
#   scripts/backend.sh status DIR  says whether it runs, and where
#   scripts/backend.sh stop DIR    stops both; nothing of it is left running (--clean: deletes DIR)
#
# The keys and the database password are made anew for each folder and kept in DIR (mode 600);
# nothing here prints them. Play against it: build/harvora --config DIR/config.json
set -euo pipefail
HERE="$(cd "$(dirname "$0")/.." && pwd)"
BACKEND="$HERE/backend"
PGBIN=${PGBIN:-$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)}

usage() { echo "usage: scripts/backend.sh start|status|stop DIR [--clean|--test]" >&2; exit 2; }
[ $# -ge 2 ] || usage
command=$1
DIR=$2
[ -n "$DIR" ] || usage
as_postgres=()
if [ "$(id -u)" = 0 ]; then as_postgres=(runuser -u postgres --); fi  # PostgreSQL refuses root

listening() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
free_port() {
  local p
  for _ in $(seq 50); do
    p=$((20000 + RANDOM % 30000))
    listening "$p" || { echo "$p"; return 0; }
  done
  echo "no free port found" >&2; return 1
}
secret() { head -c 30 /dev/urandom | od -An -tx1 | tr -d ' \n' | head -c "$1"; }
alive() { [ -n "${1:-}" ] && kill -0 "$1" 2>/dev/null; }
is_our_parse() {  # the process is the Parse Server of this folder, not a reused pid
  alive "$1" && tr '\0' ' ' < "/proc/$1/cmdline" 2>/dev/null | grep -q "parse-server.*$BACKEND/config.js"
}

is_our_graph() {  # the process is the graph stand-in of this folder
  alive "$1" && tr '\0' ' ' < "/proc/$1/cmdline" 2>/dev/null | grep -q "graph-standin/server.js.*$DIR/graph"
}

load_env() { [ -f "$DIR/backend.env" ] && . "$DIR/backend.env"; }

stop_graph() {
  if is_our_graph "${GRAPH_PID:-}"; then
    kill -TERM "$GRAPH_PID"
    for _ in $(seq 100); do alive "$GRAPH_PID" || break; sleep 0.05; done
    alive "$GRAPH_PID" && kill -KILL "$GRAPH_PID"
  fi
  return 0
}

# The social graph's stand-in: port 0 lets it pick a free one, which it prints as it listens.
start_graph() {
  local control=()
  [ "${TEST_MODE:-0}" = 1 ] && control=(--control)
  node "$BACKEND/graph-standin/server.js" --port 0 --state "$DIR/graph/state.json" \
    --fixtures "$BACKEND/graph-standin/fixtures.json" "${control[@]}" >"$DIR/graph/standin.log" 2>&1 </dev/null &
  GRAPH_PID=$!
  for _ in $(seq 200); do  # up to 10 s
    alive "$GRAPH_PID" || break
    GRAPH_PORT=$(sed -n 's/^graph-standin listening on \([0-9]*\)$/\1/p' "$DIR/graph/standin.log" | head -1)
    [ -n "$GRAPH_PORT" ] && return 0
    sleep 0.05
  done
  echo "backend: the graph stand-in did not start:" >&2
  tail -20 "$DIR/graph/standin.log" >&2
  stop_graph
  return 1
}

stop_all() {
  DIR="$(cd "$DIR" && pwd)"
  load_env || true
  stop_graph
  if is_our_parse "${PARSE_PID:-}"; then
    kill -TERM "$PARSE_PID"
    for _ in $(seq 100); do alive "$PARSE_PID" || break; sleep 0.05; done
    alive "$PARSE_PID" && kill -KILL "$PARSE_PID"
  fi
  if [ -f "$DIR/pg/data/postmaster.pid" ]; then
    "${as_postgres[@]}" "$PGBIN/pg_ctl" -D "$DIR/pg/data" -m fast -w -t 30 stop >/dev/null 2>&1 || true
  fi
}

start() {
  [ -x "$PGBIN/initdb" ] || { echo "backend: PostgreSQL is not installed (scripts/install-deps.sh)" >&2; exit 1; }
  [ -d "$BACKEND/node_modules/parse-server" ] ||
    { echo "backend: Parse Server is not installed (scripts/install-deps.sh runs npm ci in backend/)" >&2; exit 1; }
  if load_env && is_our_parse "${PARSE_PID:-}"; then echo "backend: already running in $DIR" >&2; exit 1; fi
  mkdir -p "$DIR"
  DIR="$(cd "$DIR" && pwd)"
  local t0 pg_pw app_id rest_key master_key pg_port parse_port fresh=1 graph_app_id=100000000000001
  t0=$(date +%s%N)
  # A folder that holds a backend already keeps its data and keys; a new one gets new ones.
  if [ -f "$DIR/pg/data/PG_VERSION" ] && [ -f "$DIR/keys.env" ]; then
    fresh=0
    . "$DIR/keys.env"
  else
    rm -rf "$DIR/pg" "$DIR/files" "$DIR/logs" "$DIR/graph" "$DIR"/*.jsonl
    pg_pw=$(secret 32); app_id=$(secret 40); rest_key=$(secret 40); master_key=$(secret 40)
    (umask 077; printf '%s\n' "pg_pw=$pg_pw" "app_id=$app_id" "rest_key=$rest_key" "master_key=$master_key" >"$DIR/keys.env")
  fi
  mkdir -p "$DIR/pg"
  chmod 711 "$DIR"
  if [ ${#as_postgres[@]} -gt 0 ]; then
    chown postgres: "$DIR/pg"
    "${as_postgres[@]}" test -w "$DIR/pg" ||
      { echo "backend: the postgres user cannot reach $DIR (a parent folder is closed to it)" >&2; exit 1; }
  fi
  if [ "$fresh" = 1 ]; then
    "${as_postgres[@]}" "$PGBIN/initdb" -D "$DIR/pg/data" -U postgres -E UTF8 --no-locale \
      --auth-local=trust --auth-host=scram-sha-256 >"$DIR/initdb.log" 2>&1 ||
      { echo "backend: initdb failed, see $DIR/initdb.log" >&2; exit 1; }
  fi
  # A port taken between the check and the start (another run) makes pg_ctl fail: try another.
  for attempt in 1 2 3 4 5; do
    pg_port=$(free_port)
    if "${as_postgres[@]}" "$PGBIN/pg_ctl" -D "$DIR/pg/data" -l "$DIR/pg/postgres.log" -w -t 30 \
      -o "-p $pg_port -k $DIR/pg -c listen_addresses=127.0.0.1 -c fsync=off" start >/dev/null 2>&1; then
      break
    fi
    [ "$attempt" = 5 ] && { echo "backend: PostgreSQL did not start, see $DIR/pg/postgres.log" >&2; exit 1; }
  done
  if [ "$fresh" = 1 ]; then
    psql -h "$DIR/pg" -p "$pg_port" -U postgres -q -v ON_ERROR_STOP=1 \
      -c "CREATE ROLE harvora LOGIN PASSWORD '$pg_pw'" -c "CREATE DATABASE harvora OWNER harvora" >/dev/null
  fi
  local t_pg=$((($(date +%s%N) - t0) / 1000000))
  mkdir -p "$DIR/graph"
  chmod 700 "$DIR/graph"
  start_graph || { stop_all; exit 1; }
  local graph_url="http://127.0.0.1:$GRAPH_PORT/"

  for attempt in 1 2 3 4 5; do
    parse_port=$(free_port)
    (umask 077; cat >"$DIR/backend.env" <<EOF
PGDATA=$DIR/pg/data
PGBIN=$PGBIN
HARVORA_PG_PORT=$pg_port
HARVORA_PARSE_PORT=$parse_port
HARVORA_BASE_URL=http://127.0.0.1:$parse_port/1/
HARVORA_APP_ID=$app_id
HARVORA_REST_KEY=$rest_key
HARVORA_MASTER_KEY=$master_key
HARVORA_PUSH_LOG=$DIR/push.jsonl
HARVORA_EVENTS_LOG=$DIR/events.jsonl
HARVORA_RUN_DIR=$DIR
HARVORA_GRAPH_URL=$graph_url
HARVORA_GRAPH_APP_ID=$graph_app_id
HARVORA_GRAPH_CONTROL=${TEST_MODE:-0}
GRAPH_PID=$GRAPH_PID
EOF
    )
    (
      cd "$DIR"
      export HARVORA_PG_URI="postgres://harvora:$pg_pw@127.0.0.1:$pg_port/harvora"
      export HARVORA_PARSE_PORT=$parse_port HARVORA_APP_ID=$app_id HARVORA_REST_KEY=$rest_key
      export HARVORA_MASTER_KEY=$master_key HARVORA_RUN_DIR=$DIR HARVORA_GRAPH_URL=$graph_url
      exec node "$BACKEND/node_modules/parse-server/bin/parse-server" "$BACKEND/config.js" \
        >"$DIR/parse-server.log" 2>&1 </dev/null
    ) &
    local pid=$!
    echo "PARSE_PID=$pid" >>"$DIR/backend.env"
    for _ in $(seq 600); do  # up to 30 s
      alive "$pid" || break
      if curl -sf "http://127.0.0.1:$parse_port/1/health" >/dev/null; then
        (umask 077; cat >"$DIR/config.json" <<EOF
{
  "backendUrl": "http://127.0.0.1:$parse_port/1/",
  "backendApplicationId": "$app_id",
  "backendRestKey": "$rest_key",
  "graphUrl": "$graph_url",
  "graphAppId": "$graph_app_id"
}
EOF
        )
        echo "postgres ready: $t_pg ms; parse-server ready: $((($(date +%s%N) - t0) / 1000000)) ms" \
          >"$DIR/startup-times.txt"
        echo "backend: running at http://127.0.0.1:$parse_port/1/, social graph at $graph_url (game config: $DIR/config.json)"
        return 0
      fi
      sleep 0.05
    done
    alive "$pid" && kill -KILL "$pid"
    # A port taken by someone else shows as EADDRINUSE: try again on another; anything else is fatal.
    grep -q EADDRINUSE "$DIR/parse-server.log" || break
  done
  echo "backend: Parse Server did not start:" >&2
  tail -20 "$DIR/parse-server.log" >&2
  stop_all
  exit 1
}

TEST_MODE=0
[ "${3:-}" = --test ] && TEST_MODE=1
case $command in
  start) start ;;
  stop)
    [ -d "$DIR" ] || { echo "backend: no backend in $DIR"; exit 0; }
    stop_all
    [ "${3:-}" = --clean ] && rm -rf "$DIR"
    echo "backend: stopped"
    ;;
  status)
    if load_env 2>/dev/null && is_our_parse "${PARSE_PID:-}" && curl -sf "${HARVORA_BASE_URL}health" >/dev/null; then
      echo "backend: running at $HARVORA_BASE_URL (game config: $DIR/config.json)"
    else
      echo "backend: not running in $DIR"; exit 3
    fi
    ;;
  *) usage ;;
esac
