#!/usr/bin/env bash
# The exam under load: a throw-away server at PostgreSQL's default 100 connections with its
# PgBouncer pool in transaction mode (scripts/pg-local.sh), N examinees (default 500) with
# 100 true/false items each, every examinee on a connection of his own through the pool:
# log in, fetch the items, answer them all at once. Then the server is asked whether every
# answer arrived, once, on the right item. Not part of the tests (it measures time).
#
#   tools/bench/exam-load.sh [BUILD_DIR]
#
# Environment: LANVIK_LOAD_EXAMINEES (500), LANVIK_LOAD_THINK_MS (mean pause between two
# answers of one examinee; default "0 1000": a run flat out, then one at a pace of one answer
# a second per examinee), LANVIK_LOAD_DEADLINE (300 s per run), LANVIK_LOAD_PG_DIR
# (build/pg-load), LANVIK_LOAD_PG_PORT (55498; the pool takes the next port),
# LANVIK_PG_POOL_SIZE (the pool's server connections, 20).
#
# Flat out the answers queue: 500 examinees who answer the moment the last answer came back
# wait, on average, 500 ÷ answers per second (Little's law), so p50 and p99 there measure the
# throughput of the machine (server, pool and this client on the same cores), not a single
# answer's time. A smaller pool does not help: it moves the queue from the server's run queue
# into the pool's. The paced run is what an exam looks like.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(realpath "${1:-$root/build}")"
bench="$build/tools/lanvik-loadbench"
[ -x "$bench" ] || bench="$build/lanvik-loadbench"
[ -x "$bench" ] || { echo "exam-load: build lanvik-loadbench first" >&2; exit 1; }
[ -x /usr/sbin/pgbouncer ] || { echo "exam-load: PgBouncer is not installed (scripts/install-deps.sh)" >&2; exit 1; }

examinees="${LANVIK_LOAD_EXAMINEES:-500}"
deadline="${LANVIK_LOAD_DEADLINE:-300}"
export LANVIK_PG_DIR="${LANVIK_LOAD_PG_DIR:-$build/pg-load}"
export LANVIK_PG_PORT="${LANVIK_LOAD_PG_PORT:-55498}"
export LANVIK_PG_POOL_PORT=$((LANVIK_PG_PORT + 1))
export LANVIK_PG_MAX_CONNECTIONS=100
export LANVIK_PG_TEST_ACCOUNTS=off
pg="$root/scripts/pg-local.sh"

"$pg" stop >/dev/null 2>&1 || true
"$pg" start
trap '"$pg" stop >/dev/null 2>&1 || true' EXIT
eval "$("$pg" env)"
[ -n "${LANVIK_TEST_POOL:-}" ] || { echo "exam-load: the pool did not start" >&2; exit 1; }

socket="$LANVIK_PG_DIR/run"
superuser() {
    if [ "$(id -u)" -eq 0 ]; then
        (cd / && runuser -u postgres -- /usr/lib/postgresql/15/bin/psql -X -q -A -t -v ON_ERROR_STOP=1 \
            -h "$socket" -p "$LANVIK_PG_PORT" -U postgres -d QorTiKu100 "$@")
    else
        /usr/lib/postgresql/15/bin/psql -X -q -A -t -v ON_ERROR_STOP=1 \
            -h "$socket" -p "$LANVIK_PG_PORT" -U postgres -d QorTiKu100 "$@"
    fi
}

echo "max_connections: $(superuser -c 'SHOW max_connections')"
# A bank of 200 true/false questions; examinee b<i> with password pw<i>; 100 items each.
superuser -v n="$examinees" <<'SQL'
SET search_path = lanvik, public;
INSERT INTO 总题库 (发表号, 试卷号, 性质, 答案, 得分数)
SELECT 'load_' || i, 'load', '1', 'A', 1 FROM generate_series(1, 200) AS i;
INSERT INTO 考类表 (考类, 条件串, 有效日, 判断题数, 单选题数, 多选题数, 填空题数, 解答题数, 总分钟数)
VALUES ('负载', '试卷号 = ''load''', localtimestamp + interval '10 days', 100, 0, 0, 0, 0, 600);
INSERT INTO 考生表 (考类, 考试人, 密码, 有效日)
SELECT '负载', 'b' || i, crypt('pw' || i, gen_salt('bf', 6)), localtimestamp + interval '10 days'
  FROM generate_series(1, :n) AS i;
SELECT count(lvk_generate_set(k, e.考试人)) FROM 考类表 AS k JOIN 考生表 AS e ON e.考类 = k.考类
 WHERE k.考类 = '负载' \g /dev/null
VACUUM ANALYZE 考题库;
VACUUM ANALYZE 考生表;
SQL

status=0
for think in ${LANVIK_LOAD_THINK_MS:-0 1000}; do
    superuser -c "SET search_path = lanvik, public; UPDATE 考题库 SET 考试回答 = '', 考试时间 = '2010-01-01' WHERE 考类 = '负载'; DELETE FROM lanvik_sessions;" >/dev/null
    echo "--- $examinees examinees through the pool, think time $think ms"
    "$bench" "$LANVIK_TEST_POOL" --category 负载 --examinees "$examinees" --think-ms "$think" \
        --deadline "$deadline" --server-pid "$LANVIK_PG_DIR/data/postmaster.pid" \
        --pool-pid "$LANVIK_PG_DIR/pool/pgbouncer.pid" || status=1
    # Every item of every examinee answered once, with its own answer; no extra row.
    check="$(superuser <<'SQL'
SET search_path = lanvik, public;
SELECT format('items %s, answered right %s, missing or wrong %s, examinees with other than 100 items %s',
              count(*), count(*) FILTER (WHERE 考试回答 = substr('ABCD', 主键 % 4 + 1, 1)),
              count(*) FILTER (WHERE 考试回答 IS DISTINCT FROM substr('ABCD', 主键 % 4 + 1, 1)),
              (SELECT count(*) FROM (SELECT 1 FROM 考题库 WHERE 考类 = '负载'
                                      GROUP BY 考试人 HAVING count(*) <> 100) AS x))
  FROM 考题库 WHERE 考类 = '负载';
SQL
)"
    echo "server check        $check"
    expected="items $((examinees * 100)), answered right $((examinees * 100)), missing or wrong 0, examinees with other than 100 items 0"
    if [ "$check" != "$expected" ]; then
        echo "exam-load: FAIL: answers lost, doubled or misplaced" >&2
        status=1
    fi
done
exit "$status"
