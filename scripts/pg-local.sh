#!/usr/bin/env bash
# A throw-away PostgreSQL 15 server for development and tests, in a folder of its own.
#
#   scripts/pg-local.sh start    [DIR]   initialise (first time), start, create QorTiKu100
#   scripts/pg-local.sh stop     [DIR]   stop and remove the folder
#   scripts/pg-local.sh halt     [DIR]   stop the server only, keeping the folder (start resumes)
#   scripts/pg-local.sh status   [DIR]   running or not (exit 0 / 3)
#   scripts/pg-local.sh env      [DIR]   export lines for the tests: eval "$(scripts/pg-local.sh env)"
#   scripts/pg-local.sh selftest [DIR]   server/tests.sql plus the client role's real logins
#   scripts/pg-local.sh pool     [DIR]   (re)start the connection pool in front of the server
#
# `start` also starts the pool when PgBouncer is installed (Debian's pgbouncer): transaction
# mode on 127.0.0.1:$LANVIK_PG_POOL_PORT (default the server's port + 1), TLS to the clients,
# which it authenticates itself (lanvik_client only); it reaches the server over the local
# socket as lanvik_pool with a random secret kept only in pool/pgbouncer.ini of DIR. A pool
# port in use leaves the server without a pool (a warning, not a failure).
#
# DIR defaults to $LANVIK_PG_DIR, else build-test/pg of this checkout. The server runs from
# Debian's binaries as an unprivileged user (the `postgres` system user when run as root,
# else the current user), listens on 127.0.0.1 only, on $LANVIK_PG_PORT (default 55432),
# with its socket inside DIR. It never touches a system cluster.
#
# Passwords come from the environment; the defaults are TEST-ONLY values, published here:
#   LANVIK_PG_OWNER_PASSWORD   role lanvik_owner    default lanvik-owner-test
#   LANVIK_PG_CLIENT_PASSWORD  role lanvik_client   default lanvik-client-test
#   LANVIK_PG_ADMIN_PASSWORD   account Qor (level 9) default QorTest9 (empty: no account)
# LANVIK_PG_MAX_CONNECTIONS: the server's max_connections for a new folder (default 200; the
# load benchmark runs with PostgreSQL's own 100).
# LANVIK_PG_TEST_ACCOUNTS=off leaves out the test accounts (Zur, Gly, ceshi3, ceshi6).
# LANVIK_ADMIN: a built lanvik-admin to scramble the version row's connection strings
# (default build-test/ or build/ of this checkout; without one they stay empty).
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
bin=/usr/lib/postgresql/15/bin
database=QorTiKu100
instance=LANVIK

usage() {
    echo "usage: $0 start|stop|halt|status|env|selftest|pool [DIR]" >&2
    exit 2
}

die() {
    echo "pg-local: $*" >&2
    exit 1
}

[ $# -ge 1 ] || usage
command="$1"
dir="$(realpath -m "${2:-${LANVIK_PG_DIR:-$root/build-test/pg}}")"
data="$dir/data"
socket="$dir/run"
marker="$dir/lanvik-pg.txt"

export LANVIK_PG_OWNER_PASSWORD="${LANVIK_PG_OWNER_PASSWORD:-lanvik-owner-test}"
export LANVIK_PG_CLIENT_PASSWORD="${LANVIK_PG_CLIENT_PASSWORD:-lanvik-client-test}"
# Set but empty: no administrator account.
export LANVIK_PG_ADMIN_PASSWORD="${LANVIK_PG_ADMIN_PASSWORD-QorTest9}"
case "${LANVIK_PG_TEST_ACCOUNTS:-on}" in
    on | true | 1) test_accounts=on ;;
    *) test_accounts=off ;;
esac

# The folder's own port wins over the environment: `env` and `status` describe the server
# that is there.
if [ -f "$dir/port" ]; then
    port="$(cat "$dir/port")"
else
    port="${LANVIK_PG_PORT:-55432}"
fi
[[ "$port" =~ ^[0-9]+$ ]] || die "port '$port' is not a number"
if [ -f "$dir/pool-port" ]; then
    pool_port="$(cat "$dir/pool-port")"
else
    pool_port="${LANVIK_PG_POOL_PORT:-$((port + 1))}"
fi
[[ "$pool_port" =~ ^[0-9]+$ ]] || die "pool port '$pool_port' is not a number"
max_connections="${LANVIK_PG_MAX_CONNECTIONS:-200}"
[[ "$max_connections" =~ ^[0-9]+$ ]] || die "LANVIK_PG_MAX_CONNECTIONS '$max_connections' is not a number"
pool="$dir/pool"
# Server connections per pool (the load benchmark tries other sizes).
pool_size="${LANVIK_PG_POOL_SIZE:-20}"
[[ "$pool_size" =~ ^[0-9]+$ ]] && [ "$pool_size" -ge 1 ] || die "LANVIK_PG_POOL_SIZE '$pool_size' is not a positive number"
pgbouncer=/usr/sbin/pgbouncer

if [ "$(id -u)" -eq 0 ]; then
    runner=postgres
    getent passwd postgres >/dev/null || die "no 'postgres' system user: run scripts/install-deps.sh"
    as_runner() { runuser -u postgres -- "$@"; }
else
    runner="$(id -un)"
    as_runner() { "$@"; }
fi

# psql reads our SQL from stdin, so the runner need not be able to read the checkout.
superuser_psql() {
    local db="$1"
    (cd / && as_runner "$bin/psql" -X -q -v ON_ERROR_STOP=1 -h "$socket" -p "$port" \
        -U postgres -d "$db")
}
owner_psql() {
    (cd / && as_runner "$bin/psql" -X -q -v ON_ERROR_STOP=1 -h "$socket" -p "$port" \
        -U lanvik_owner -d "$database")
}

connection_string() {
    echo "Provider=sqloledb;Server=127.0.0.1\\$instance,$port;database=$database;Uid=$1;Pwd=$2;Max Pool Size=512"
}

shell_quote() {
    printf "'%s'" "${1//\'/\'\\\'\'}"
}

running() {
    [ -f "$data/PG_VERSION" ] && as_runner "$bin/pg_ctl" -D "$data" status >/dev/null 2>&1
}

check_passwords() {
    local p
    for p in "$LANVIK_PG_OWNER_PASSWORD" "$LANVIK_PG_CLIENT_PASSWORD"; do
        case "$p" in
            *";"*) die "a role password must not contain ';' (it ends a connection string part)" ;;
        esac
    done
}

port_taken() {
    (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

prepare_folder() {
    if [ -e "$dir" ] && [ ! -f "$marker" ] && [ -n "$(ls -A "$dir" 2>/dev/null)" ]; then
        die "$dir exists and is not a folder of this script; choose another with LANVIK_PG_DIR"
    fi
    mkdir -p "$dir"
    echo "Throw-away PostgreSQL server of scripts/pg-local.sh; 'stop' removes this folder." >"$marker"
    echo "$port" >"$dir/port"
    if [ "$runner" = postgres ]; then
        chown postgres: "$dir"
    fi
    chmod 700 "$dir"
    as_runner test -w "$dir" ||
        die "user $runner cannot write $dir (a parent folder is closed to it); set LANVIK_PG_DIR"
}

init_cluster() {
    as_runner "$bin/initdb" -D "$data" -U postgres -E UTF8 --locale=C.UTF-8 \
        --auth-local=trust --auth-host=scram-sha-256 >"$dir/initdb.log" 2>&1 ||
        { cat "$dir/initdb.log" >&2; die "initdb failed"; }
    as_runner mkdir -p "$socket"
    # Only the runner reaches the socket (trust there); the network side needs passwords.
    cat >>"$data/postgresql.conf" <<EOF

# scripts/pg-local.sh: a throw-away server for development and tests
listen_addresses = '127.0.0.1'
port = $port
unix_socket_directories = '$socket'
unix_socket_permissions = 0700
max_connections = $max_connections
shared_buffers = 64MB
# Changes of roles and tables are logged: a client through the pool may change its role's
# defaults (lanvik-admin server check finds them).
log_statement = ddl
fsync = off
synchronous_commit = off
full_page_writes = off
EOF
    make_certificates
    cat >>"$data/postgresql.conf" <<EOF
ssl = on
ssl_cert_file = '$dir/tls/server.crt'
ssl_key_file = '$dir/tls/server.key'
EOF
    # Network logins only over TLS. The shared client role needs no secret (its password
    # ships with every copy of the program, so nothing may depend on it); every other role
    # proves its password.
    # The pool role only over the local socket, with its secret; nowhere else.
    cat >"$data/pg_hba.conf" <<EOF
local $database lanvik_pool scram-sha-256
local all lanvik_pool reject
host all lanvik_pool all reject
local all all trust
hostssl $database lanvik_client 127.0.0.1/32 trust
hostssl all all 127.0.0.1/32 scram-sha-256
EOF
}

# A certificate authority of this folder and the server's certificate for 127.0.0.1 signed
# by it; clients that verify the server take tls/ca.crt.
make_certificates() {
    local tls="$dir/tls"
    as_runner mkdir -p "$tls"
    (cd / && as_runner openssl req -x509 -newkey rsa:2048 -nodes -days 3650 \
        -subj "/CN=Lanvik test CA" -keyout "$tls/ca.key" -out "$tls/ca.crt") >"$dir/tls.log" 2>&1 &&
        (cd / && as_runner openssl req -newkey rsa:2048 -nodes -subj "/CN=127.0.0.1" \
            -keyout "$tls/server.key" -out "$tls/server.csr") >>"$dir/tls.log" 2>&1 &&
        printf 'subjectAltName=IP:127.0.0.1,DNS:localhost\n' | as_runner tee "$tls/server.ext" >/dev/null &&
        (cd / && as_runner openssl x509 -req -in "$tls/server.csr" -CA "$tls/ca.crt" \
            -CAkey "$tls/ca.key" -CAcreateserial -days 3650 -extfile "$tls/server.ext" \
            -out "$tls/server.crt") >>"$dir/tls.log" 2>&1 ||
        { cat "$dir/tls.log" >&2; die "could not make the TLS certificates"; }
    as_runner chmod 600 "$tls/server.key" "$tls/ca.key"
    as_runner chmod 644 "$tls/ca.crt"
}

# Scrambled with the program's own routine when a built lanvik-admin is at hand.
scrambled() {
    local admin="${LANVIK_ADMIN:-}" candidate text
    if [ -z "$admin" ]; then
        for candidate in "$root/build-test/src/lanvik-admin" "$root/build/src/lanvik-admin"; do
            if [ -x "$candidate" ]; then admin="$candidate"; break; fi
        done
    fi
    [ -n "$admin" ] && [ -x "$admin" ] || return 0
    # The sentinel keeps a scrambled text's own trailing line break.
    text="$("$admin" scramble "$1" 2>/dev/null && printf .)" || return 0
    text="${text%.}"
    printf '%s' "${text%$'\n'}"
}

provision() {
    local client
    client="$(connection_string lanvik_client "$LANVIK_PG_CLIENT_PASSWORD")"
    export LANVIK_PG_SQL_PRIMARY LANVIK_PG_SERVER_PASSWORD
    LANVIK_PG_SQL_PRIMARY="$(scrambled "$client")"
    LANVIK_PG_SERVER_PASSWORD="$(scrambled "$LANVIK_PG_CLIENT_PASSWORD")"

    {
        echo "SET client_min_messages = warning;"
        echo '\getenv owner_pw LANVIK_PG_OWNER_PASSWORD'
        echo '\getenv client_pw LANVIK_PG_CLIENT_PASSWORD'
        echo '\o /dev/null'
        echo "SELECT set_config('lanvik.owner_password', :'owner_pw', false);"
        echo "SELECT set_config('lanvik.client_password', :'client_pw', false);"
        echo '\o'
        cat "$root/server/roles.sql"
        echo "SELECT format('CREATE DATABASE %I OWNER lanvik_owner TEMPLATE template0 ENCODING ''UTF8''', '$database')"
        echo " WHERE NOT EXISTS (SELECT 1 FROM pg_database WHERE datname = '$database') \\gexec"
    } | superuser_psql postgres

    {
        echo "SET client_min_messages = warning;"
        echo '\getenv admin_pw LANVIK_PG_ADMIN_PASSWORD'
        echo '\getenv sql_primary LANVIK_PG_SQL_PRIMARY'
        echo '\getenv server_pw LANVIK_PG_SERVER_PASSWORD'
        echo '\o /dev/null'
        echo "SELECT set_config('lanvik.admin_password', :'admin_pw', false);"
        echo "SELECT set_config('lanvik.sql_primary', :'sql_primary', false);"
        echo "SELECT set_config('lanvik.sql_fallback', :'sql_primary', false);"
        echo "SELECT set_config('lanvik.server_password', :'server_pw', false);"
        echo "SELECT set_config('lanvik.test_accounts', '$test_accounts', false);"
        echo '\o'
        cat "$root/server/schema.sql" "$root/server/functions.sql" "$root/server/seed.sql"
    } | owner_psql
    touch "$dir/provisioned"
}

start() {
    [ -x "$bin/pg_ctl" ] || die "PostgreSQL 15 is not installed: run scripts/install-deps.sh"
    check_passwords
    if running; then
        [ -f "$dir/provisioned" ] || provision
        echo "pg-local: already running on 127.0.0.1:$port ($dir)"
        return 0
    fi
    if port_taken "$port"; then
        die "127.0.0.1:$port is already in use; choose another port with LANVIK_PG_PORT"
    fi
    if [ ! -f "$data/PG_VERSION" ]; then
        prepare_folder
        init_cluster
    fi
    # The server must not inherit the invocation lock (fd 9), or it holds it for ever.
    as_runner "$bin/pg_ctl" -D "$data" -l "$dir/server.log" -w -t 60 -s start 9>&- ||
        { tail -n 20 "$dir/server.log" >&2 || true; die "the server did not start"; }
    [ -f "$dir/provisioned" ] || provision
    echo "pg-local: running on 127.0.0.1:$port ($dir)"
    if [ -x "$pgbouncer" ]; then pool_start || true; fi
}

stop() {
    pool_stop
    if running; then
        as_runner "$bin/pg_ctl" -D "$data" -m fast -w -t 60 -s stop
    fi
    if [ -d "$dir" ]; then
        [ -f "$marker" ] || die "$dir is not a folder of this script; left alone"
        rm -rf "$dir"
    fi
    echo "pg-local: stopped, $dir removed"
}

# The server goes down as a real one would (its clients' connections are cut); the folder and
# the pool stay, and `start` brings it back with its data.
halt() {
    if running; then
        as_runner "$bin/pg_ctl" -D "$data" -m fast -w -t 60 -s stop
    fi
    echo "pg-local: halted ($dir)"
}

status() {
    if running; then
        echo "pg-local: running on 127.0.0.1:$port ($dir)"
    else
        echo "pg-local: not running ($dir)"
        return 3
    fi
}

print_env() {
    echo "export LANVIK_TEST_SERVER=$(shell_quote "$(connection_string lanvik_client "$LANVIK_PG_CLIENT_PASSWORD")")"
    echo "export LANVIK_TEST_SERVER_OWNER=$(shell_quote "$(connection_string lanvik_owner "$LANVIK_PG_OWNER_PASSWORD")")"
    echo "export LANVIK_TEST_SERVER_CA=$(shell_quote "$dir/tls/ca.crt")"
    echo "export LANVIK_TEST_SERVER_DIR=$(shell_quote "$dir")"
    if pool_running; then
        echo "export LANVIK_TEST_POOL=$(shell_quote "$(pool_connection_string lanvik_client "$LANVIK_PG_CLIENT_PASSWORD")")"
    fi
}

# Runs psql over the network as the given role; the password travels in the environment.
network_psql() {
    PGPASSWORD="$2" PGCONNECT_TIMEOUT=5 PGSSLMODE="${sslmode:-verify-full}" \
        PGSSLROOTCERT="$dir/tls/ca.crt" "$bin/psql" -X -q -A -t -v ON_ERROR_STOP=1 \
        -h 127.0.0.1 -p "$port" -U "$1" -d "$database" "${@:3}"
}

plain_network_psql() {
    sslmode=disable network_psql "$@"
}

expect_refused() {
    local what="$1" pattern="$2" output
    shift 2
    if output="$("$@" 2>&1)"; then
        echo "FAIL: $what was allowed" >&2
        return 1
    fi
    if ! grep -q -- "$pattern" <<<"$output"; then
        echo "FAIL: $what failed for another reason: $output" >&2
        return 1
    fi
    echo "ok: $what refused"
}

# What a client connection fixes at connect time, as the program does, above any role default.
client_options="-c default_transaction_read_only=off -c statement_timeout=15000 -c lock_timeout=15000 -c search_path=lanvik,public"

# Somebody with the shared role's public login turns it against the others: a new password,
# read-only and 1 ms timeout defaults for the role, every table locked. Another client still
# logs an examinee in, answers and submits. Returns the number of failures.
vandal_test() {
    local failures=0 table tables report holder
    superuser_psql "$database" <<'EOF'
SET search_path = lanvik, public;
DELETE FROM 考题库 WHERE 考类 = 'vandal';
DELETE FROM 考生表 WHERE 考类 = 'vandal';
DELETE FROM 考类表 WHERE 考类 = 'vandal';
INSERT INTO 总题库 (发表号, 试卷号, 性质, 答案) VALUES ('vandal_q1', 'vandal', '1', 'A')
    ON CONFLICT (发表号) DO NOTHING;
INSERT INTO 考类表 (考类, 条件串, 判断题数, 单选题数, 多选题数, 填空题数, 解答题数)
    VALUES ('vandal', '试卷号 = ''vandal''', 1, 0, 0, 0, 0);
INSERT INTO 考生表 (考类, 考试人, 密码) VALUES ('vandal', 'v1', '');
SELECT lvk_generate_set(k, 'v1') FROM 考类表 AS k WHERE 考类 = 'vandal' \g /dev/null
EOF
    network_psql lanvik_client x -c "ALTER ROLE lanvik_client PASSWORD 'vandal'" \
        -c "ALTER ROLE lanvik_client SET default_transaction_read_only = on" \
        -c "ALTER ROLE lanvik_client SET statement_timeout = 1" >/dev/null 2>&1 || true
    tables="$(echo "SELECT string_agg(quote_ident(tablename), ' ') FROM pg_tables WHERE schemaname = 'lanvik'" |
        (cd / && as_runner "$bin/psql" -X -q -A -t -h "$socket" -p "$port" -U postgres -d "$database"))"
    for table in $tables; do
        if PGOPTIONS="-c statement_timeout=0" network_psql lanvik_client vandal \
            -c "LOCK TABLE lanvik.$table" >/dev/null 2>&1; then
            echo "FAIL: the client role locked $table" >&2
            failures=$((failures + 1))
        fi
    done
    # A read lock on a public list, held while the other client works, stops nothing.
    PGOPTIONS="-c statement_timeout=0" network_psql lanvik_client vandal \
        -c "BEGIN" -c "LOCK TABLE lanvik.列位置 IN ACCESS SHARE MODE" -c "SELECT pg_sleep(4)" \
        >/dev/null 2>&1 &
    holder=$!
    sleep 1
    report="$(PGOPTIONS="$client_options" network_psql lanvik_client anything <<'EOF'
SELECT 会话 AS token FROM lanvik_examinee_login('vandal', 'v1', '') \gset
SELECT lanvik_exam_answer(:'token', (SELECT min(主键) FROM lanvik_exam_items(:'token')), 'A') \g /dev/null
SELECT lanvik_exam_submit(:'token');
EOF
)" || report=""
    wait "$holder" || true
    if [[ "$report" == *"总对数：1"* ]]; then
        echo "ok: another client logs in, answers and submits after the vandal"
    else
        echo "FAIL: after the vandal another client could not take the exam: $report" >&2
        failures=$((failures + 1))
    fi
    superuser_psql "$database" <<'EOF' || failures=$((failures + 1))
ALTER ROLE lanvik_client RESET ALL;
ALTER ROLE lanvik_client SET search_path = lanvik, public;
ALTER ROLE lanvik_client SET idle_in_transaction_session_timeout = '5min';
SET search_path = lanvik, public;
DELETE FROM 考题库 WHERE 考类 = 'vandal';
DELETE FROM 考生表 WHERE 考类 = 'vandal';
DELETE FROM 考类表 WHERE 考类 = 'vandal';
DELETE FROM 总题库 WHERE 试卷号 = 'vandal';
DELETE FROM lanvik_sessions WHERE 考类 = 'vandal';
EOF
    # Set inside a DO block, so that log_statement = ddl does not log the password.
    {
        echo '\getenv client_pw LANVIK_PG_CLIENT_PASSWORD'
        echo "SELECT set_config('lanvik.client_password', :'client_pw', false) \\g /dev/null"
        echo "DO \$\$ BEGIN EXECUTE format('ALTER ROLE lanvik_client PASSWORD %L', current_setting('lanvik.client_password')); END \$\$;"
    } | superuser_psql postgres >/dev/null || failures=$((failures + 1))
    [ "$failures" -eq 0 ] && echo "ok: the vandal locked no table and changed nothing for others"
    return "$failures"
}

# ---------------------------------------------------------------------------------------
# The connection pool (PgBouncer, transaction mode).

# What every server connection of the pool starts with and returns to after each
# transaction: a client's session SET must not reach the next client, nor may a default
# set on the pool role matter for these.
pool_session='SET statement_timeout = 15000; SET lock_timeout = 5000; SET idle_in_transaction_session_timeout = 60000; SET default_transaction_read_only = off; SET default_transaction_isolation = "read committed"; SET search_path = lanvik, public'

pool_running() {
    [ -f "$pool/pgbouncer.pid" ] && as_runner kill -0 "$(cat "$pool/pgbouncer.pid")" 2>/dev/null
}

# The pool's configuration: a new random secret for lanvik_pool, set on the server here and
# written only into the pool's user list (0600), with the client role's public password.
write_pool_config() {
    local secret
    secret="$(openssl rand -hex 24)"
    LANVIK_POOL_SECRET="$secret" superuser_psql postgres <<'SQL'
\getenv pool_pw LANVIK_POOL_SECRET
SELECT set_config('lanvik.pool_password', :'pool_pw', false) \g /dev/null
DO $$ BEGIN EXECUTE format('ALTER ROLE lanvik_pool PASSWORD %L', current_setting('lanvik.pool_password')); END $$;
SQL
    as_runner mkdir -p "$pool"
    as_runner chmod 700 "$pool"
    printf '"lanvik_client" "%s"\n"lanvik_pool" "%s"\n' "${LANVIK_PG_CLIENT_PASSWORD//\"/\"\"}" "$secret" |
        as_runner tee "$pool/userlist.txt" >/dev/null
    as_runner tee "$pool/pgbouncer.ini" >/dev/null <<INI
; scripts/pg-local.sh: the connection pool of a throw-away server
[databases]
$database = host=$socket port=$port dbname=$database user=lanvik_pool datestyle=ISO connect_query='$pool_session'

[pgbouncer]
listen_addr = 127.0.0.1
listen_port = $pool_port
unix_socket_dir =
pidfile = $pool/pgbouncer.pid
logfile = $pool/pgbouncer.log
log_connections = 0
log_disconnections = 0
auth_type = scram-sha-256
auth_file = $pool/userlist.txt
admin_users =
stats_users =
pool_mode = transaction
default_pool_size = $pool_size
max_db_connections = $((pool_size + 10))
max_client_conn = 1000
server_reset_query = RESET ALL; $pool_session
server_reset_query_always = 1
ignore_startup_parameters = extra_float_digits
client_tls_sslmode = require
client_tls_key_file = $dir/tls/server.key
client_tls_cert_file = $dir/tls/server.crt
INI
    as_runner chmod 600 "$pool/pgbouncer.ini" "$pool/userlist.txt"
}

pool_start() {
    [ -x "$pgbouncer" ] || { echo "pg-local: PgBouncer is not installed; no pool" >&2; return 1; }
    running || { echo "pg-local: the server is not running" >&2; return 1; }
    pool_stop
    if port_taken "$pool_port"; then
        echo "pg-local: 127.0.0.1:$pool_port is in use; no pool (set LANVIK_PG_POOL_PORT)" >&2
        return 1
    fi
    echo "$pool_port" >"$dir/pool-port"
    write_pool_config || return 1
    if ! (cd / && as_runner "$pgbouncer" -d -q "$pool/pgbouncer.ini" 9>&-) 2>"$pool/start.log"; then
        cat "$pool/start.log" >&2
        echo "pg-local: the pool did not start" >&2
        return 1
    fi
    local i
    for i in $(seq 50); do
        port_taken "$pool_port" && break
        sleep 0.1
    done
    if ! port_taken "$pool_port"; then
        echo "pg-local: the pool does not listen on 127.0.0.1:$pool_port" >&2
        return 1
    fi
    echo "pg-local: pool on 127.0.0.1:$pool_port (transaction mode)"
}

pool_stop() {
    local pid i
    pool_running || return 0
    pid="$(cat "$pool/pgbouncer.pid")"
    as_runner kill -INT "$pid" 2>/dev/null || true
    for i in $(seq 50); do
        as_runner kill -0 "$pid" 2>/dev/null || return 0
        sleep 0.1
    done
    as_runner kill -KILL "$pid" 2>/dev/null || true
}

pool_psql_as() {
    PGCONNECT_TIMEOUT=5 PGSSLMODE=verify-full PGSSLROOTCERT="$dir/tls/ca.crt" "$bin/psql" -X -q -A -t \
        -v ON_ERROR_STOP=1 -h 127.0.0.1 -p "$pool_port" -U "$1" -d "$database" "${@:2}"
}

pool_psql() {
    PGPASSWORD="$LANVIK_PG_CLIENT_PASSWORD" pool_psql_as lanvik_client "$@"
}

# The pool's connection string: the client leaves out what a pooler refuses or shares.
pool_connection_string() {
    echo "Provider=sqloledb;Server=127.0.0.1\\$instance,$pool_port;database=$database;Uid=$1;Pwd=$2;Pooler=transaction"
}

# The pool serves the client role with its public password and nobody else; the pool role
# reaches the server only through the pool; a session SET of one client does not reach the
# next; an examinee logs in, answers and submits through it. Returns the failures.
pool_test() {
    local failures=0 report i sets="" reads=""
    pool_running || { echo "skip: no pool (PgBouncer not installed or its port in use)"; return 0; }
    if [ "$(pool_psql -c 'SELECT current_user')" = lanvik_pool ]; then
        echo "ok: a client logs in to the pool, which reaches the server as lanvik_pool"
    else
        echo "FAIL: the pool does not reach the server as lanvik_pool" >&2
        failures=$((failures + 1))
    fi
    expect_refused "the pool with a wrong password" "authentication failed" \
        env PGPASSWORD="wrong-$LANVIK_PG_CLIENT_PASSWORD" \
        PGSSLMODE=verify-full PGSSLROOTCERT="$dir/tls/ca.crt" "$bin/psql" -X -h 127.0.0.1 \
        -p "$pool_port" -U lanvik_client -d "$database" -c 'SELECT 1' || failures=$((failures + 1))
    expect_refused "the owner through the pool" "" \
        env PGPASSWORD="$LANVIK_PG_OWNER_PASSWORD" \
        PGSSLMODE=verify-full PGSSLROOTCERT="$dir/tls/ca.crt" "$bin/psql" -X -h 127.0.0.1 \
        -p "$pool_port" -U lanvik_owner -d "$database" -c 'SELECT 1' || failures=$((failures + 1))
    expect_refused "the pool role over the network" "pg_hba.conf rejects" \
        network_psql lanvik_pool anything -c 'SELECT 1' || failures=$((failures + 1))
    # Many session SETs, then as many reads: with 20 server connections the reads meet
    # connections that the SETs ran on.
    for i in $(seq 40); do
        sets+="SET default_transaction_read_only = on; SET statement_timeout = 1; SET search_path = pg_catalog; "
        reads+="SELECT current_setting('default_transaction_read_only') || current_setting('statement_timeout') || current_setting('search_path'); "
    done
    pool_psql -c "$sets" >/dev/null 2>&1 || true
    report="$(pool_psql -c "$reads" 2>&1 | sort -u | tr '\n' ' ')"
    if [ "$report" = "off15slanvik, public " ]; then
        echo "ok: a client's session settings do not reach the next client"
    else
        echo "FAIL: settings after another client's SET: $report" >&2
        failures=$((failures + 1))
    fi
    superuser_psql "$database" <<'SQL'
SET search_path = lanvik, public;
INSERT INTO 总题库 (发表号, 试卷号, 性质, 答案) VALUES ('pool_q1', 'pool', '1', 'A')
    ON CONFLICT (发表号) DO NOTHING;
DELETE FROM 考题库 WHERE 考类 = 'pool';
DELETE FROM 考生表 WHERE 考类 = 'pool';
DELETE FROM 考类表 WHERE 考类 = 'pool';
INSERT INTO 考类表 (考类, 条件串, 判断题数, 单选题数, 多选题数, 填空题数, 解答题数)
    VALUES ('pool', '试卷号 = ''pool''', 1, 0, 0, 0, 0);
INSERT INTO 考生表 (考类, 考试人, 密码) VALUES ('pool', 'p1', '');
SELECT lvk_generate_set(k, 'p1') FROM 考类表 AS k WHERE 考类 = 'pool' \g /dev/null
SQL
    report="$(pool_psql <<'SQL'
SELECT 会话 AS token FROM lanvik_examinee_login('pool', 'p1', '') \gset
SELECT lanvik_exam_answer(:'token', (SELECT min(主键) FROM lanvik_exam_items(:'token')), 'A') \g /dev/null
SELECT lanvik_exam_submit(:'token');
SQL
)" || report=""
    if [[ "$report" == *"总对数：1"* ]]; then
        echo "ok: an examinee logs in, answers and submits through the pool"
    else
        echo "FAIL: an exam through the pool: $report" >&2
        failures=$((failures + 1))
    fi
    superuser_psql "$database" <<'SQL' || failures=$((failures + 1))
SET search_path = lanvik, public;
DELETE FROM 考题库 WHERE 考类 = 'pool';
DELETE FROM 考生表 WHERE 考类 = 'pool';
DELETE FROM 考类表 WHERE 考类 = 'pool';
DELETE FROM 总题库 WHERE 试卷号 = 'pool';
DELETE FROM lanvik_sessions WHERE 考类 = 'pool';
SQL
    return "$failures"
}

# A client through the pool changes its role's defaults and password; `lanvik-admin server
# check` finds both and `server repair` undoes them. Needs a built lanvik-admin.
pool_roles_test() {
    local failures=0 admin="${LANVIK_ADMIN:-}" candidate secret report superuser
    if [ -z "$admin" ]; then
        for candidate in "$root/build-test/src/lanvik-admin" "$root/build/src/lanvik-admin"; do
            if [ -x "$candidate" ]; then admin="$candidate"; break; fi
        done
    fi
    if ! pool_running || [ -z "$admin" ] || [ ! -x "$admin" ]; then
        echo "skip: server check/repair (no pool or no built lanvik-admin)"
        return 0
    fi
    secret="$(as_runner cat "$pool/userlist.txt" | sed -n 's/^"lanvik_pool" "\(.*\)"$/\1/p')"
    superuser="Server=$socket,$port;database=$database;Uid=postgres"
    admin_run() {
        LANVIK_SERVER_PASSWORD=unused LANVIK_PG_POOL_PASSWORD="$secret" "$admin" server "$@" "$superuser"
    }
    pool_psql -c "ALTER ROLE lanvik_pool SET enable_indexscan = off" \
        -c "ALTER ROLE lanvik_pool IN DATABASE \"$database\" SET default_transaction_isolation = serializable" \
        -c "ALTER ROLE lanvik_pool PASSWORD 'vandal'" >/dev/null
    if report="$(admin_run check 2>&1)"; then
        echo "FAIL: server check found nothing after the vandal: $report" >&2
        failures=$((failures + 1))
    elif [[ "$report" == *"enable_indexscan=off"* && "$report" == *"default_transaction_isolation=serializable IN DATABASE"* &&
        "$report" == *"lanvik_pool: 密码已被更改"* ]]; then
        echo "ok: server check finds the pool role's changed defaults and password"
    else
        echo "FAIL: server check reported: $report" >&2
        failures=$((failures + 1))
    fi
    if admin_run repair >/dev/null 2>&1 && report="$(admin_run check 2>&1)" &&
        [ "$(pool_psql -c 'SHOW enable_indexscan')" = on ] &&
        [ "$(pool_psql -c 'SHOW transaction_isolation')" = "read committed" ]; then
        echo "ok: server repair restores the pool role; the pool works with fresh connections"
    else
        echo "FAIL: after server repair: $report" >&2
        failures=$((failures + 1))
    fi
    return "$failures"
}

started_here=0
cleanup() {
    if [ "$started_here" -eq 1 ]; then stop; fi
}

selftest() {
    local failures=0 lists
    if ! running; then
        start
        started_here=1
    fi
    trap cleanup EXIT

    superuser_psql "$database" <"$root/server/tests.sql" || failures=$((failures + 1))

    lists="$(network_psql lanvik_client "$LANVIK_PG_CLIENT_PASSWORD" \
        -c 'Select count(*) From 列性质 Where ( 用否 = true )')" || lists=error
    if [ "$lists" = 16 ]; then
        echo "ok: client logs in over the network and reads the lists"
    else
        echo "FAIL: client over the network read '$lists' type rows, not 16" >&2
        failures=$((failures + 1))
    fi
    expect_refused "client reading 用户表.密码" "permission denied" \
        network_psql lanvik_client "$LANVIK_PG_CLIENT_PASSWORD" -c 'SELECT 密码 FROM 用户表' ||
        failures=$((failures + 1))
    expect_refused "client altering 试卷库" "must be owner" \
        network_psql lanvik_client "$LANVIK_PG_CLIENT_PASSWORD" \
        -c 'ALTER TABLE 试卷库 ADD COLUMN extra integer' || failures=$((failures + 1))
    expect_refused "client without TLS" "no pg_hba.conf entry" \
        plain_network_psql lanvik_client "$LANVIK_PG_CLIENT_PASSWORD" -c 'SELECT 1' ||
        failures=$((failures + 1))
    expect_refused "owner with a wrong password" "password authentication failed" \
        network_psql lanvik_owner "wrong-$LANVIK_PG_OWNER_PASSWORD" -c 'SELECT 1' ||
        failures=$((failures + 1))
    expect_refused "superuser over the network" "password authentication failed" \
        network_psql postgres postgres -c 'SELECT 1' || failures=$((failures + 1))
    if network_psql lanvik_owner "$LANVIK_PG_OWNER_PASSWORD" -c 'SELECT 1' >/dev/null; then
        echo "ok: owner logs in over the network"
    else
        echo "FAIL: owner cannot log in over the network" >&2
        failures=$((failures + 1))
    fi
    vandal_test || failures=$((failures + 1))
    pool_test || failures=$((failures + 1))
    pool_roles_test || failures=$((failures + 1))
    if diff <(grep -E '^INSERT INTO (列|版本表)' "$root/data/base.sql") \
        <(grep -E '^INSERT INTO (列|版本表)' "$root/server/seed.sql") >/dev/null; then
        echo "ok: server base data carries the lines of data/base.sql"
    else
        echo "FAIL: server/seed.sql differs from the list and version lines of data/base.sql" >&2
        failures=$((failures + 1))
    fi

    if [ "$failures" -ne 0 ]; then
        echo "pg-local selftest: $failures failure(s)" >&2
        return 1
    fi
    echo "pg-local selftest: all passed"
}

# One invocation at a time, so that tests starting servers side by side do not race.
exec 9>>"${TMPDIR:-/tmp}/lanvik-pg-local-$(id -u).lock"
flock 9

case "$command" in
    start) start ;;
    stop) stop ;;
    halt) halt ;;
    status) status ;;
    env) print_env ;;
    selftest) selftest ;;
    pool) pool_start ;;
    *) usage ;;
esac
