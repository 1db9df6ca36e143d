-- Checks of the server API (result codes, rights of every caller, sessions, login delays,
-- exams, conditions) and of the client role's table rights, against a
-- provisioned QorTiKu100. Run by `scripts/pg-local.sh selftest` as a superuser with
-- ON_ERROR_STOP; a failing ASSERT stops it with the check's message. Everything happens in
-- one transaction that is rolled back, so the database is left as it was.

SET client_min_messages = warning;
BEGIN;
SET LOCAL search_path = lanvik, public;

-- SQLSTATE of a statement run by the current role, 'ok' when it runs.
CREATE FUNCTION pg_temp.outcome(statement text) RETURNS text
LANGUAGE plpgsql AS $$
BEGIN
    EXECUTE statement;
    RETURN 'ok';
EXCEPTION WHEN OTHERS THEN
    RETURN SQLSTATE;
END
$$;

-- Rows a statement run by the current role changed.
CREATE FUNCTION pg_temp.affected(statement text) RETURNS bigint
LANGUAGE plpgsql AS $$
DECLARE
    n bigint;
BEGIN
    EXECUTE statement;
    GET DIAGNOSTICS n = ROW_COUNT;
    RETURN n;
END
$$;

-- Token of a caller, kept in a transaction setting: t.<who>.
CREATE FUNCTION pg_temp.t(who text) RETURNS text
LANGUAGE sql AS $$ SELECT coalesce(current_setting('t.' || who, true), '') $$;

-- Upload of a paper record with the counters every call shares.
CREATE FUNCTION pg_temp.upload(token text, paper text, owner text, total integer,
                               level integer, price integer) RETURNS integer
LANGUAGE sql AS $$
    SELECT shangchuan_shijuan(token, paper, '测试试卷''s', owner, '', '1', '23', '1102', '2',
                              '3', '备注 100%', '', total, 1, 2, 3, 4, 5, 6, 7, 8, true,
                              level, price, 4, 5)
$$;

-- A batch stage (lanvik_upload_questions) of the questions `ids` with their levels and first
-- pictures, every other column left NULL; the results in order.
CREATE FUNCTION pg_temp.stage_batch(token text, upload text, ids text[], levels integer[],
                                    pictures bytea[]) RETURNS integer[]
LANGUAGE sql AS $$
    SELECT array_agg(b.结果 ORDER BY b.序号)
      FROM lanvik.lanvik_upload_questions(token, upload, ids,
               array_fill(NULL::text, ARRAY[cardinality(ids)]),
               array_fill(NULL::integer, ARRAY[cardinality(ids)]), levels,
               array_fill(NULL::timestamp, ARRAY[cardinality(ids)]),
               array_fill(NULL::timestamp, ARRAY[cardinality(ids)]),
               array_fill(NULL::text, ARRAY[cardinality(ids)]),
               array_fill(NULL::text, ARRAY[cardinality(ids)]),
               array_fill(NULL::text, ARRAY[cardinality(ids)]),
               array_fill('1'::text, ARRAY[cardinality(ids)]),
               array_fill(NULL::text, ARRAY[cardinality(ids)]),
               array_fill(NULL::integer, ARRAY[cardinality(ids)]),
               array_fill(NULL::text, ARRAY[cardinality(ids)]),
               array_fill('问题'::text, ARRAY[cardinality(ids)]),
               array_fill(NULL::text, ARRAY[cardinality(ids)]),
               array_fill(NULL::text, ARRAY[cardinality(ids)]), pictures,
               array_fill(NULL::text, ARRAY[cardinality(ids)]),
               array_fill(NULL::text, ARRAY[cardinality(ids)]),
               array_fill(NULL::text, ARRAY[cardinality(ids)]),
               array_fill(NULL::text, ARRAY[cardinality(ids)]),
               array_fill(NULL::text, ARRAY[cardinality(ids)]),
               array_fill('A'::text, ARRAY[cardinality(ids)]),
               array_fill(NULL::text, ARRAY[cardinality(ids)]),
               array_fill(NULL::bytea, ARRAY[cardinality(ids)]),
               array_fill(NULL::text, ARRAY[cardinality(ids)]),
               array_fill(NULL::integer, ARRAY[cardinality(ids)]),
               array_fill(NULL::integer, ARRAY[cardinality(ids)]),
               array_fill(NULL::integer, ARRAY[cardinality(ids)]),
               array_fill(NULL::integer, ARRAY[cardinality(ids)]),
               array_fill(NULL::real, ARRAY[cardinality(ids)])) AS b
$$;

-- ---------------------------------------------------------------------------------------
-- Fixtures, written as the owner.
SET LOCAL ROLE lanvik_owner;

DO $$
BEGIN
    PERFORM lanvik_add_user('t_user3', 'User3pw', 3);
    PERFORM lanvik_add_user('t_other', 'Other5pw', 5);
    PERFORM lanvik_add_user('t_low', 'Low1pw', 1);
    PERFORM lanvik_add_user('t_max', 'MaxPw1', 2);
    PERFORM lanvik_add_user('t_level8', 'Level8pw', 8);
    PERFORM lanvik_add_user('Zur', 'ZurPw123', 9);
    PERFORM lanvik_add_user('Gly', 'GlyPw123', 8);
    PERFORM lanvik_add_user('Qor', 'QorPw123', 9);
END
$$;
UPDATE 用户表 SET 积分数 = 41, 虚拟金 = 5 WHERE 用户号 = 't_user3';
UPDATE 用户表 SET 积分数 = 999999999 WHERE 用户号 = 't_max';
UPDATE 用户表 SET 登录日期 = '2026-01-02 08:00:00', 加入日期 = '2025-05-05' WHERE 用户号 = 't_other';
DELETE FROM lanvik_login_failures;

INSERT INTO 试卷库 (编号, 用户号, 信誉度, 虚拟金) VALUES
    ('x_free', 't_other', 7, 0), ('x_paid', 't_other', 9, 3), ('x_hidden', 't_other', 3, 0),
    ('x_own', 't_user3', 9, 5), ('x_empty', 't_other', 5, 0);
UPDATE 试卷库 SET 名称 = '隐藏' WHERE 编号 = 'x_hidden';
INSERT INTO 试卷库 (编号, 用户号) SELECT 'low_' || i, 't_low' FROM generate_series(1, 10) AS i;
INSERT INTO 总题库 (发表号, 试卷号, 性质, 答案) VALUES ('x_paid_q1', 'x_paid', '1', 'A'),
    ('x_hidden_q1', 'x_hidden', '1', 'B');

-- An exam bank: paper e_bank with 10 true/false (1), 3 single-choice (2..4), 4 multi-choice
-- (8, answer ABD), 2 fill-in (14) and 1 of type 6; nothing else has 试卷号 e_bank.
INSERT INTO 总题库 (发表号, 试卷号, 性质, 答案, 解答, 得分数)
SELECT 'e_j' || lpad(i::text, 2, '0'), 'e_bank', '1', 'A', '解答', 1 FROM generate_series(1, 10) AS i;
INSERT INTO 总题库 (发表号, 试卷号, 性质, 答案, 得分数) VALUES
    ('e_s1', 'e_bank', '2', 'C', 1), ('e_s2', 'e_bank', '3', 'C', 1), ('e_s3', 'e_bank', '4', 'C', 1),
    ('e_m1', 'e_bank', '8', 'ABD', 2), ('e_m2', 'e_bank', '9', 'ABD', 2),
    ('e_m3', 'e_bank', '10', 'ABD', 2), ('e_m4', 'e_bank', '11', 'ABD', 2),
    ('e_f1', 'e_bank', '14', '答案', 2), ('e_f2', 'e_bank', '14', '答案', 2),
    ('e_x6', 'e_bank', '6', 'A', 1);
UPDATE 总题库 SET 图片 = 'png', 位图 = '\x0102' WHERE 发表号 = 'e_s1';

INSERT INTO 考类表 (考类, 条件串, 有效日, 总分钟数, 知识题数, 判断题数, 单选题数, 多选题数, 填空题数,
                   解答题数, 多选半分, 多选题分)
VALUES ('考类''甲%', '试卷号 = ''e_bank''', localtimestamp + interval '10 days', 90, 0, 5, 20, 4, 0, 0, 0.5, 2),
       ('只判断', '试卷号 = ''e_bank''', localtimestamp + interval '10 days', 90, 0, 10, 0, 0, 0, 0, 0.5, 2),
       ('无条件', '', localtimestamp + interval '10 days', 90, 0, 10, 0, 0, 0, 0, 0.5, 2),
       ('过期', '试卷号 = ''e_bank''', current_date, 90, 0, 10, 0, 0, 0, 0, 0.5, 2);
INSERT INTO 考生表 (考类, 考试人, 密码, 有效日) VALUES
    ('考类''甲%', 'ks''01%', '', localtimestamp + interval '10 days'),
    ('考类''甲%', 'ks02', '', localtimestamp + interval '10 days'),
    ('考类''甲%', 'dup', '', localtimestamp + interval '10 days'),
    ('考类''甲%', 'dup', '', localtimestamp + interval '10 days'),
    ('考类''甲%', 'old', '', current_date),
    ('只判断', 'p1', '', localtimestamp + interval '10 days'),
    ('无条件', 'n1', '', localtimestamp + interval '10 days');

-- Sessions of every kind of caller.
DO $$
BEGIN
PERFORM set_config('t.user3', (SELECT 会话 FROM lanvik_login('t_user3', 'User3pw')), true),
       set_config('t.other', (SELECT 会话 FROM lanvik_login('t_other', 'Other5pw')), true),
       set_config('t.low', (SELECT 会话 FROM lanvik_login('t_low', 'Low1pw')), true),
       set_config('t.level8', (SELECT 会话 FROM lanvik_login('t_level8', 'Level8pw')), true),
       set_config('t.qor', (SELECT 会话 FROM lanvik_login('Qor', 'QorPw123')), true),
       set_config('t.zur', (SELECT 会话 FROM lanvik_login('Zur', 'ZurPw123')), true),
       set_config('t.gly', (SELECT 会话 FROM lanvik_login('Gly', 'GlyPw123')), true),
       set_config('t.exam', (SELECT 会话 FROM lanvik_examinee_login('考类''甲%', 'ks''01%', '')), true),
       set_config('t.exam2', (SELECT 会话 FROM lanvik_examinee_login('考类''甲%', 'ks02', '')), true),
       set_config('t.forged', encode(gen_random_bytes(16), 'hex'), true);
END
$$;
UPDATE 用户表 SET 积分数 = 41 WHERE 用户号 = 't_user3';
UPDATE 用户表 SET 登录日期 = '2010-01-01', 加入日期 = '2010-01-01' WHERE 用户号 = 't_user3';

-- ---------------------------------------------------------------------------------------
-- Everything below runs as the program's role unless it says otherwise.
SET LOCAL ROLE lanvik_client;

-- What the client role may do without a function: read the five lists and the public
-- columns of the version row. Nothing else, and no write anywhere.
DO $$
DECLARE
    t record;
    statement text;
BEGIN
    FOR t IN SELECT c.oid, c.relname FROM pg_class AS c JOIN pg_namespace AS n ON n.oid = c.relnamespace
              WHERE n.nspname = 'lanvik' AND c.relkind IN ('r', 'v', 'p') LOOP
        ASSERT NOT has_table_privilege(t.oid, 'INSERT, UPDATE, DELETE, TRUNCATE, REFERENCES, TRIGGER'),
            format('the client role may not write %s', t.relname);
        ASSERT NOT has_any_column_privilege(t.oid, 'INSERT, UPDATE'),
            format('the client role may not write a column of %s', t.relname);
        ASSERT has_any_column_privilege(t.oid, 'SELECT')
               = (t.relname IN ('列位置', '列阶段', '列类别', '列性质', '列难度', '版本表')),
            format('the client role reads %s only if it is public', t.relname);
    END LOOP;
    ASSERT NOT has_database_privilege(current_database(), 'TEMPORARY'), 'no temporary tables';
    ASSERT NOT has_schema_privilege('lanvik', 'CREATE') AND NOT has_schema_privilege('public', 'CREATE'),
        'no new objects';

    -- What the Parts used to send, and what a vandal with psql would try.
    FOREACH statement IN ARRAY ARRAY[
        $q$Update 用户表 Set 信誉度=9, 虚拟金=1000000 Where 用户号 = 't_user3'$q$,
        'SELECT 用户号, 身份证, 电话, 账号, 开户行 FROM 用户表',
        'SELECT 密码 FROM 用户表',
        $q$Update 版本表 Set SQL数据库 = 'x' Where 软件ID = 'QorTiKu100'$q$,
        $q$Update 版本表 Set 备注 = 备注 Where ( 软件ID = 'QorTiKu100' )$q$,
        $q$Delete From 总题库 Where 试卷号 = 'e_bank'$q$,
        $q$Delete From 试卷库 Where 编号 = 'x_free'$q$,
        $q$Update 试卷库 Set 信誉度 = 9 Where 编号 = 'x_hidden'$q$,
        'SELECT 编号 FROM 试卷库',
        'SELECT 答案 FROM 总题库',
        $q$Insert Into 总题库 ( 试卷号,发表号 ) Values ( 'x','x_new' )$q$,
        'Select 密码 From 考生表',
        'Select 考试人 From 考生表',
        'Select 正确答案 From 考题库',
        $q$Update 考题库 Set 考试得分 = 100 Where 考试人 = 'ks02'$q$,
        $q$Update 考生表 Set 百分分 = 100 Where 考试人 = 'ks02'$q$,
        $q$Insert Into 考类表 (考类) Values ('x')$q$,
        'SELECT token_hash FROM lanvik_sessions',
        'SELECT * FROM lanvik_login_failures',
        'SELECT * FROM lvk_examinees',
        'LOCK TABLE 考生表, 考题库',
        'LOCK TABLE 列位置',
        'LOCK TABLE 版本表 IN ROW EXCLUSIVE MODE',
        'SELECT * FROM 列位置 FOR UPDATE',
        'TRUNCATE 总题库',
        'ALTER TABLE 试卷库 ADD COLUMN extra integer',
        'DROP TABLE 考题库',
        'CREATE TABLE public.t_new (x integer)',
        'CREATE TEMP TABLE t_new (x integer)',
        $q$SELECT lanvik_add_user('t_new', 'Passw0rd', 9)$q$,
        $q$SELECT lanvik_hash('x')$q$,
        $q$SELECT lvk_caller('x')$q$,
        $q$SELECT lvk_generate_set(NULL, 'x')$q$,
        $q$SELECT lvk_condition_count('true')$q$,
        $q$SELECT lvk_console_run('select 1')$q$,
        $q$SELECT lvk_login_succeeded('user', 'Zur')$q$,
        'CREATE OR REPLACE FUNCTION lanvik.readvb6sqlversion(OUT vervb6 real, OUT versql real, OUT sqlnow timestamp) LANGUAGE sql AS $f$ SELECT 9::real, 9::real, localtimestamp $f$'
    ] LOOP
        ASSERT pg_temp.outcome(statement) IN ('42501', '42P01'),
            format('the client role may not: %s (%s)', statement, pg_temp.outcome(statement));
    END LOOP;
    ASSERT (SELECT count(*) FROM 列性质 WHERE ( 用否 = true )) = 16, 'the type list is public';
    ASSERT (SELECT count(*) FROM (select 软件ID,软件名称,英文名称,版权人,下载次数,新版号,新版日期,新版说明,SQL数据库,SQL串地址,链接域名,链接页面,升级地址,备注 from 版本表 where ( 软件ID='QorTiKu100' ) LIMIT 1) AS v) = 1,
        'the base-data sync reads the version row';
END
$$;

-- Every function the client may call runs as the owner with its own search path and
-- timeouts; the old password-taking signatures are gone.
DO $$
DECLARE
    f record;
BEGIN
    FOR f IN SELECT p.oid::regprocedure AS signature, p.prosecdef, p.proconfig
               FROM pg_proc AS p JOIN pg_namespace AS n ON n.oid = p.pronamespace
              WHERE n.nspname = 'lanvik' AND has_function_privilege(p.oid, 'EXECUTE')
                AND p.proname NOT IN ('abs', 'newid', 'rnd')
                AND NOT EXISTS (SELECT 1 FROM pg_depend AS d WHERE d.objid = p.oid AND d.deptype = 'e') LOOP
        ASSERT f.prosecdef, format('%s runs as its owner', f.signature);
        ASSERT f.proconfig @> ARRAY['search_path=lanvik, public, pg_temp', 'statement_timeout=15s',
                                    'lock_timeout=3s'],
            format('%s sets its search path and timeouts: %s', f.signature, f.proconfig);
    END LOOP;
    ASSERT to_regprocedure('shangchuan_shijuan(text,text,text,text,text,text,text,text,text,text,text,text,text,integer,integer,integer,integer,integer,integer,integer,integer,integer,boolean,integer,integer,bigint,bigint)') IS NULL,
        'no upload with a password';
    ASSERT to_regprocedure('xiazai_shijuan(text,text,text,integer)') IS NULL, 'no download with a password';
    ASSERT to_regprocedure('tongji_shijuan(text)') IS NULL, 'no recount without a session';
    ASSERT to_regprocedure('lanvik_change_password(text,text,text,text,text)') IS NULL,
        'no reset with the resetting user''s password';
END
$$;

-- Sessions: a login gives a token, the token names the caller until it expires or ends.
DO $$
DECLARE
    r record;
BEGIN
    ASSERT (SELECT count(*) FROM lanvik_login('t_user3', 'wrong')) = 0, 'a wrong password gets no row';
    ASSERT (SELECT count(*) FROM lanvik_login('nobody', 'User3pw')) = 0, 'an unknown user gets no row';
    SELECT * INTO r FROM lanvik_login('T_USER3', 'User3pw');
    ASSERT r.用户号 = 't_user3' AND r.积分数 = 42, 'the login finds the user in any case and adds a point';
    ASSERT r.登录日期 = '2010-01-01' AND r.加入日期 = localtimestamp(0), 'first login dates';
    ASSERT r.会话 ~ '^[0-9a-f]{32}$', 'a session token of 128 bits';
    ASSERT NOT to_jsonb(r) ? '密码', 'the login row has no password';
    ASSERT (SELECT 积分数 FROM lanvik_login('t_max', 'MaxPw1')) = 999999999, 'points stop at 999999999';
    ASSERT (SELECT 用户号 FROM lanvik_load_user(r.会话, 't_user3')) = 't_user3', 'the token works';
    ASSERT lanvik_logout(r.会话) = 1 AND lanvik_logout(r.会话) = 0, 'a session ends once';
    ASSERT (SELECT count(*) FROM lanvik_load_user(r.会话, 't_user3')) = 0, 'an ended session is refused';
    ASSERT (SELECT count(*) FROM lanvik_load_user(pg_temp.t('forged'), 't_user3')) = 0, 'a forged token is refused';
    ASSERT (SELECT count(*) FROM lanvik_load_user(pg_temp.t('exam'), 't_user3')) = 0,
        'an exam token is no user session';
END
$$;
RESET ROLE;
SET LOCAL ROLE lanvik_owner;
UPDATE lanvik_sessions SET expires = now() - interval '1 second'
 WHERE token_hash = lvk_token_hash(current_setting('t.other'));
SET LOCAL ROLE lanvik_client;
DO $$
BEGIN
    ASSERT (SELECT count(*) FROM lanvik_load_user(pg_temp.t('other'), 't_other')) = 0,
        'an expired token is refused';
    ASSERT pg_temp.upload(pg_temp.t('other'), 't_p9', 't_other', 30, 5, 0) = -1,
        'an expired token uploads nothing';
    PERFORM set_config('t.other', (SELECT 会话 FROM lanvik_login('t_other', 'Other5pw')), true);
    ASSERT (SELECT count(*) FROM lanvik_load_user(pg_temp.t('other'), 't_other')) = 1,
        'logging in again gives a new session';
END
$$;

-- Login delays: five failures are free, then each failure doubles the wait; during the wait
-- no password is even checked (LV429), and an administrator clears it.
DO $$
DECLARE
    i integer;
BEGIN
    FOR i IN 1..5 LOOP
        ASSERT (SELECT count(*) FROM lanvik_login('t_low', 'bad')) = 0, 'a failure';
    END LOOP;
    ASSERT (SELECT count(*) FROM lanvik_login('t_low', 'Low1pw')) = 1, 'five failures cost nothing';
    FOR i IN 1..6 LOOP
        PERFORM pg_temp.outcome($q$SELECT * FROM lanvik_login('t_low', 'bad')$q$);
    END LOOP;
    ASSERT pg_temp.outcome($q$SELECT * FROM lanvik_login('t_low', 'Low1pw')$q$) = 'LV429',
        'the right password waits its turn too';
    ASSERT pg_temp.outcome($q$SELECT lanvik_change_password('', 't_low', 'Low1pw', 'NewLow1')$q$) = 'LV429',
        'the password change waits as well';
    ASSERT (SELECT count(*) FROM lanvik_login('t_user3', 'User3pw')) = 1, 'other accounts are not slowed';
    ASSERT lanvik_clear_login_delay(pg_temp.t('gly'), 't_low') = -1, 'Gly may not clear a user''s delay';
    ASSERT lanvik_clear_login_delay(pg_temp.t('qor'), 'T_LOW') = 1, 'Qor clears it';
    ASSERT (SELECT count(*) FROM lanvik_login('t_low', 'Low1pw')) = 1, 'and the account logs in at once';

    FOR i IN 1..7 LOOP
        PERFORM pg_temp.outcome($q$SELECT * FROM lanvik_examinee_login('只判断', 'p1', '1')$q$);
    END LOOP;
    ASSERT pg_temp.outcome($q$SELECT * FROM lanvik_examinee_login('只判断', 'p1', '')$q$) = 'LV429',
        'examinee logins are slowed';
    ASSERT (SELECT 结果 FROM lanvik_examinee_login('只判断', 'p2', '')) = 0,
        'another examinee of the room is not';
    ASSERT lanvik_clear_examinee_delay(pg_temp.t('user3'), '只判断', 'p1') = -1, 'an ordinary user may not clear';
    ASSERT lanvik_clear_examinee_delay(pg_temp.t('gly'), '只判断', 'p1') = 1, 'Gly clears an examinee''s delay';
    ASSERT (SELECT 结果 FROM lanvik_examinee_login('只判断', 'p1', '')) = 2, 'the examinee logs in';
END
$$;
RESET ROLE;
SET LOCAL ROLE lanvik_owner;
-- The delay runs out by itself: a long-past failure slows nothing.
DO $$
DECLARE
    i integer;
BEGIN
    FOR i IN 1..8 LOOP
        PERFORM lvk_login_failed('user', 't_other');
    END LOOP;
    ASSERT lvk_login_wait('user', 't_other') BETWEEN 3 AND 4, format('8 failures wait 4 s: %s', lvk_login_wait('user', 't_other'));
    UPDATE lanvik_login_failures SET last_failure = now() - interval '5 seconds';
    ASSERT lvk_login_wait('user', 't_other') = 0, 'never a lock-out';
    UPDATE lanvik_login_failures SET failures = 1000, last_failure = now() - interval '301 seconds';
    ASSERT lvk_login_wait('user', 't_other') = 0, 'the delay never grows above its maximum';
    DELETE FROM lanvik_login_failures;
END
$$;
SET LOCAL ROLE lanvik_client;

-- Rights over the API: each call with each kind of caller, allowed or refused.
DO $$
DECLARE
    callers CONSTANT text[] := ARRAY['anon', 'user3', 'level8', 'qor', 'zur', 'gly', 'exam', 'exam2'];
    c record;
    who text;
    allowed boolean;
BEGIN
    FOR c IN SELECT * FROM (VALUES
        -- (call returning true when allowed, callers allowed)
        ('lanvik_load_user($1, ''Zur'') has a row', $q$SELECT count(*) = 1 FROM lanvik_load_user($1, 'Zur')$q$, '{qor,zur}'),
        ('lanvik_profile($1, ''t_user3'')', $q$SELECT count(*) = 1 FROM lanvik_profile($1, 't_user3')$q$, '{user3,qor,zur}'),
        ('lanvik_save_profile of t_user3', $q$SELECT lanvik_save_profile($1, 't_user3', 3, '', '', '', '', '张三', '', '', '', '', '', '', '', '', '', '', '', 0, NULL, 0, 0, 5, 41, 0, 0) = 2$q$, '{user3,qor,zur}'),
        ('lanvik_change_password of t_other without the old one', $q$SELECT lanvik_change_password($1, 't_other', 'x', 'Other5pw') = 2$q$, '{qor,zur}'),
        ('lanvik_publish_version', $q$SELECT lanvik_publish_version($1, 新版说明, SQL数据库, Sql串地址, 备注) = 1 FROM 版本表$q$, '{zur}'),
        ('lanvik_console', $q$SELECT (SELECT affected FROM lanvik_console($1, 'select 1')) = 1$q$, '{zur}'),
        ('lanvik_paper_list shows x_hidden', $q$SELECT count(*) = 1 FROM lanvik_paper_list($1, '') WHERE 编号 = 'x_hidden'$q$, '{level8,qor,zur,gly}'),
        ('lanvik_paper(x_hidden) has its name', $q$SELECT 名称 <> '' FROM lanvik_paper($1, 'x_hidden')$q$, '{level8,qor,zur,gly}'),
        ('lanvik_paper_questions(x_paid)', $q$SELECT count(*) = 1 FROM lanvik_paper_questions($1, 'x_paid')$q$, '{level8,qor,zur,gly}'),
        ('lanvik_paper_questions(x_hidden)', $q$SELECT count(*) = 1 FROM lanvik_paper_questions($1, 'x_hidden')$q$, '{level8,qor,zur,gly}'),
        ('tongji_shijuan(x_free)', $q$SELECT tongji_shijuan($1, 'x_free') >= 0$q$, '{level8,qor,zur,gly}'),
        ('lanvik_reserve_question', $q$SELECT lanvik_reserve_question($1, 'x_free', 'r_' || md5($1)) = 1$q$, '{user3,level8,qor,zur,gly}'),
        ('lanvik_upload_begin(x_own)', $q$SELECT lanvik_upload_begin($1, 'x_own') <> ''$q$, '{zur}'),
        ('lanvik_upload_begin(x_empty)', $q$SELECT lanvik_upload_begin($1, 'x_empty') <> ''$q$, '{level8,qor,zur,gly}'),
        ('lanvik_review_paper(x_empty)', $q$SELECT lanvik_review_paper($1, 'x_empty') >= 0$q$, '{level8,qor,zur,gly}'),
        ('lanvik_unreview_paper(x_empty)', $q$SELECT lanvik_unreview_paper($1, 'x_empty') = 1$q$, '{level8,qor,zur,gly}'),
        ('lanvik_set_paper_level(x_empty)', $q$SELECT lanvik_set_paper_level($1, 'x_empty', 5) = 1$q$, '{level8,qor,zur,gly}'),
        ('lanvik_set_paper_price(x_empty)', $q$SELECT lanvik_set_paper_price($1, 'x_empty', 0) = 1$q$, '{qor,zur}'),
        ('lanvik_delete_paper(nothing)', $q$SELECT lanvik_delete_paper($1, 'no such paper') = -2$q$, '{qor,zur}'),
        ('lanvik_category_list', $q$SELECT count(*) > 0 FROM lanvik_category_list($1)$q$, '{qor,zur,gly}'),
        ('lanvik_save_category', $q$SELECT lanvik_save_category($1, '', 'r_cat', '', '', '试卷号 = ''e_bank''', '', '', 60, 0, 1, 0, 0, 0, 0, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 1, 90) IN (2, 3)$q$, '{qor,zur}'),
        ('lanvik_count_questions', $q$SELECT lanvik_count_questions($1, '试卷号 = ''e_bank''') = 20$q$, '{qor,zur}'),
        ('lanvik_delete_category(nothing)', $q$SELECT lanvik_delete_category($1, 'no such') = 0$q$, '{qor,zur}'),
        ('lanvik_examinee_list', $q$SELECT count(*) > 0 FROM lanvik_examinee_list($1, '')$q$, '{qor,zur,gly}'),
        ('lanvik_add_examinee', $q$SELECT lanvik_add_examinee($1, 'r_cat', 'r_' || left(md5($1), 6)) = 1$q$, '{qor,zur,gly}'),
        ('lanvik_save_examinee', $q$SELECT lanvik_save_examinee($1, (SELECT min(主键) FROM lanvik_load_examinee(current_setting('t.gly'), '只判断', 'p1')), NULL, NULL, '张三', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL) = 1$q$, '{qor,zur,gly}'),
        ('lanvik_generate_exam_set(只判断, p1)', $q$SELECT lanvik_generate_exam_set($1, '只判断', 'p1') = 10$q$, '{qor,zur,gly}'),
        ('lanvik_generate_category(只判断)', $q$SELECT count(*) = 1 FROM lanvik_generate_category($1, '只判断')$q$, '{qor,zur,gly}'),
        ('lanvik_delete_exam_set(无条件, n1)', $q$SELECT lanvik_delete_exam_set($1, '无条件', 'n1') = 0$q$, '{qor,zur,gly}'),
        ('lanvik_delete_category_sets(r_cat)', $q$SELECT lanvik_delete_category_sets($1, 'r_nothing') = 0$q$, '{qor,zur,gly}'),
        ('lanvik_delete_examinee(0)', $q$SELECT lanvik_delete_examinee($1, 0) = 0$q$, '{qor,zur,gly}'),
        ('lanvik_regenerate_passwords(r_cat)', $q$SELECT count(*) > 0 FROM lanvik_regenerate_passwords($1, 'r_cat')$q$, '{qor,zur,gly}'),
        ('lanvik_reissue_password(n1)', $q$SELECT count(*) = 1 FROM lanvik_reissue_password($1, (SELECT 主键 FROM lanvik_examinee_list(current_setting('t.gly'), '无条件')))$q$, '{qor,zur,gly}'),
        ('lanvik_collate(考类甲, ks02)', $q$SELECT lanvik_collate($1, '考类''甲%', 'ks02') <> ''$q$, '{qor,zur,gly}'),
        ('lanvik_collate_category', $q$SELECT lanvik_collate_category($1, 'r_nothing') = 0$q$, '{qor,zur,gly}'),
        ('lanvik_rank_category', $q$SELECT lanvik_rank_category($1, 'r_nothing') = 0$q$, '{qor,zur,gly}'),
        ('lanvik_end_closed_exams', $q$SELECT lanvik_end_closed_exams($1) >= 0$q$, '{qor,zur,gly}'),
        ('lanvik_extend_exam(只判断, p1)', $q$SELECT lanvik_extend_exam($1, '只判断', 'p1', 1, '测试') = 1$q$, '{qor,zur,gly}'),
        ('lanvik_reopen_exam(无条件, n1)', $q$SELECT lanvik_reopen_exam($1, '无条件', 'n1', '测试') = 0$q$, '{qor,zur,gly}'),
        ('lanvik_reset_exam(无条件, n1)', $q$SELECT lanvik_reset_exam($1, '无条件', 'n1', '测试') = 1$q$, '{qor,zur,gly}'),
        ('lanvik_mark_item(0)', $q$SELECT lanvik_mark_item($1, 0, 0, '') = 0$q$, '{qor,zur,gly}'),
        ('lanvik_exam_monitor(考类甲)', $q$SELECT count(*) > 0 FROM lanvik_exam_monitor($1, '考类''甲%')$q$, '{qor,zur,gly}'),
        ('lanvik_load_category(考类甲)', $q$SELECT count(*) = 1 FROM lanvik_load_category($1, '考类''甲%')$q$, '{qor,zur,gly,exam,exam2}'),
        ('lanvik_load_examinee(ks01)', $q$SELECT count(*) = 1 FROM lanvik_load_examinee($1, '考类''甲%', 'ks''01%')$q$, '{qor,zur,gly,exam}'),
        ('lanvik_exam_heartbeat', $q$SELECT lanvik_exam_heartbeat($1) >= 0$q$, '{exam,exam2}'),
        ('lanvik_exam_items', $q$SELECT count(*) >= 0 AND lanvik_exam_heartbeat($1) >= 0 FROM lanvik_exam_items($1)$q$, '{exam,exam2}'),
        ('lanvik_exam_result before submission', $q$SELECT lanvik_exam_result($1) <> ''$q$, '{}'),
        -- Public: the probe, the login lists.
        ('readvb6sqlversion', $q$SELECT vervb6 > 0 AND $1 IS NOT NULL FROM readvb6sqlversion()$q$, '{anon,user3,level8,qor,zur,gly,exam,exam2}'),
        ('lanvik_exam_categories', $q$SELECT '考类''甲%' IN (SELECT * FROM lanvik_exam_categories()) AND '过期' NOT IN (SELECT * FROM lanvik_exam_categories()) AND $1 IS NOT NULL$q$, '{anon,user3,level8,qor,zur,gly,exam,exam2}')
    ) AS v(label, probe, allowed_callers) LOOP
        FOREACH who IN ARRAY callers LOOP
            BEGIN
                EXECUTE c.probe INTO allowed USING pg_temp.t(who);
            EXCEPTION WHEN OTHERS THEN
                allowed := false;
            END;
            ASSERT coalesce(allowed, false) = (who = ANY (c.allowed_callers::text[])),
                format('%s as %s: %s', c.label, who, CASE WHEN allowed THEN 'allowed' ELSE 'refused' END);
        END LOOP;
    END LOOP;
END
$$;
RESET ROLE;
SET LOCAL ROLE lanvik_owner;
DELETE FROM lanvik_login_failures;
SET LOCAL ROLE lanvik_client;

-- Exam sets, collation and ranking.
DO $$
DECLARE
    gly text := pg_temp.t('gly');
    r record;
    before bigint;
BEGIN
    -- 5 of 10 true/false, 3 of 20 single-choice (type 6 is never drawn), all 4 multi-choice.
    ASSERT lanvik_generate_exam_set(gly, '考类''甲%', 'ks''01%') = 12, 'counts actually drawn';
    SELECT * INTO r FROM lanvik_load_examinee(gly, '考类''甲%', 'ks''01%');
    ASSERT (r.总题数, r.判断题数, r.单选题数, r.多选题数, r.知识题数, r.填空题数) = (12, 5, 3, 4, 0, 0),
        format('examinee counts %s', r);
    ASSERT r.总题分 = 5 + 3 + 8 AND r.考试分钟 = 90 AND r.考类排名 = 990000 AND NOT r.有密码,
        format('examinee row %s', r);
    ASSERT r.有效日 = localtimestamp(0) + interval '20 days', 'valid 20 days';
    RESET ROLE;
    ASSERT (SELECT string_agg(顺序号::text || ':' || abs(性质), ',' ORDER BY 顺序号)
              FROM 考题库 WHERE 考类 = '考类''甲%' AND 考试人 = 'ks''01%')
           = '1:1,2:1,3:1,4:1,5:1,6:2,7:3,8:4,9:8,10:9,11:10,12:11', 'ordered by type, numbered 1..N';
    ASSERT (SELECT bool_and(发表号 IN ('e_s1', 'e_s2', 'e_s3', 'e_m1', 'e_m2', 'e_m3', 'e_m4') OR 发表号 LIKE 'e\_j%')
              FROM 考题库 WHERE 考类 = '考类''甲%' AND 考试人 = 'ks''01%'), 'only the groups'' types';
    SET LOCAL ROLE lanvik_client;

    ASSERT lanvik_generate_exam_set(gly, '只判断', 'p1') = 10, 'only true/false when the other counts are 0';
    ASSERT (SELECT 判断题数 + 单选题数 * 100 FROM lanvik_load_examinee(gly, '只判断', 'p1')) = 10, 'only 判断';
    ASSERT (SELECT count(*) FROM lanvik_generate_category(gly, '只判断')
             WHERE 考生数 > 0 AND 试题数 = 10 * 考生数) = 1, 'a whole category gets its sets';

    -- Failures leave the old set.
    ASSERT lanvik_generate_exam_set(gly, '无条件', 'n1') = -1, 'an empty condition generates nothing';
    ASSERT (SELECT 总题数 FROM lanvik_load_examinee(gly, '无条件', 'n1')) = 0, 'and writes nothing';
    ASSERT lanvik_save_category(pg_temp.t('zur'), '', '只判断', '', '', '试卷号 = = 1', '', '', 60, 0, 10, 0, 0, 0, 0,
                                NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 1, 90) = 2, 'a broken condition saved';
    ASSERT lanvik_generate_exam_set(gly, '只判断', 'p1') = -1, 'a failing condition gives -1';
    ASSERT (SELECT 总题数 FROM lanvik_load_examinee(gly, '只判断', 'p1')) = 10, 'the old set is kept';
    ASSERT (SELECT count(*) FROM lanvik_generate_category(gly, '只判断') WHERE 考生数 = 1 AND 试题数 = -1) = 1,
        'a whole category adds -1 per examinee';

    -- Conditions run read-only, reading 总题库 only.
    ASSERT lanvik_count_questions(pg_temp.t('qor'), '') = -1, 'an empty condition';
    ASSERT lanvik_count_questions(pg_temp.t('qor'), '试卷号 = = 1') = -1, 'a syntax error';
    before := lanvik_count_questions(pg_temp.t('qor'), '试卷号 = ''e_bank''');
    ASSERT lanvik_count_questions(pg_temp.t('qor'), '1=1); delete from 总题库; --') = -1, 'a second statement';
    ASSERT lanvik_count_questions(pg_temp.t('qor'), '1=1) or exists (delete from 总题库 returning 1) or (1=1') = -1,
        'a write inside';
    ASSERT lanvik_count_questions(pg_temp.t('qor'), 'exists (select 1 from 用户表 where 信誉度 > 0)') = -1,
        'another table';
    ASSERT lanvik_count_questions(pg_temp.t('qor'), 'exists (select 1 from lanvik_sessions)') = -1,
        'the session table';
    ASSERT lanvik_count_questions(pg_temp.t('qor'), 'lanvik_login(''Zur'', ''x'') is null') = -1,
        'an API function';
    ASSERT lanvik_count_questions(pg_temp.t('qor'), 'set_config(''transaction_read_only'', ''off'', true) = ''off''') = -1,
        'leaving read-only';
    ASSERT lanvik_count_questions(pg_temp.t('qor'), '试卷号 = ''e_bank''') = before AND before = 20, 'nothing deleted';
    ASSERT lanvik_count_questions(pg_temp.t('qor'), '试卷号 = ''e_bank'' and abs(性质) between 8 and 13') = 4,
        'a condition with the helpers';

    -- Duplicates and passwords.
    ASSERT lanvik_examinee_count('考类''甲%', 'dup') = 2 AND lanvik_examinee_count('考类''甲%', 'nobody') = 0,
        'LoadExaminee counts duplicates';
    ASSERT (SELECT count(*) FROM lanvik_load_examinee(gly, '考类''甲%', 'DUP')) = 2, 'both rows, any case';
    ASSERT (SELECT min(密码::integer) >= 100000 AND max(密码::integer) <= 999999 AND count(*) = 5
              FROM lanvik_regenerate_passwords(gly, '考类''甲%')), 'passwords 100000..999999 for every row';
    ASSERT (SELECT bool_and(有密码) FROM lanvik_examinee_list(gly, '考类''甲%')), 'the grid tells a password is set';
    ASSERT lanvik_add_examinee(gly, '考类''甲%', 'ks02') = 0 AND lanvik_add_examinee(gly, '考类''甲%', 'dup') = 2
           AND lanvik_add_examinee(gly, '考类''甲%', ' ') = -3, 'adding an examinee that exists';
END
$$;
RESET ROLE;
DO $$
BEGIN
    ASSERT (SELECT bool_and(密码 LIKE '$2a$06$%') FROM 考生表 WHERE 考类 = '考类''甲%'), 'stored as hashes';
END
$$;
SET LOCAL ROLE lanvik_client;

-- The exam: login with the handed-out password, items without answers, server scoring.
DO $$
DECLARE
    gly text := pg_temp.t('gly');
    pw text;
    token text;
    other text;
    item integer;
    r record;
    report text;
BEGIN
    SELECT 密码 INTO pw FROM lanvik_reissue_password(gly, (SELECT min(主键) FROM lanvik_load_examinee(gly, '考类''甲%', 'ks''01%')));
    ASSERT (SELECT 结果 FROM lanvik_examinee_login('考类''甲%', 'ks''01%', '')) = 1, 'the password is needed now';
    ASSERT (SELECT 结果 FROM lanvik_examinee_login('考类''甲%', 'ks''01%', pw || '%')) = 1, 'a wrong password';
    ASSERT (SELECT 结果 FROM lanvik_examinee_login('考类''甲%', 'nobody', pw)) = 0, 'no such examinee';
    SELECT 会话 INTO token FROM lanvik_examinee_login('考类''甲%', 'KS''01%', pw);
    ASSERT token IS NOT NULL, 'the examinee logs in with the handed-out password';
    ASSERT lanvik_exam_begin(token, '张', '部门', '123456') = 0, 'a name of one character';
    ASSERT lanvik_exam_begin(token, '张三', '部门', '123456') = 1, 'the exam starts';
    ASSERT (SELECT 登录次数 FROM lanvik_load_examinee(token, '考类''甲%', 'ks''01%')) = 1, 'the login counts';

    ASSERT (SELECT count(*) FROM lanvik_exam_items(token)) = 12, 'his 12 items';
    ASSERT (SELECT bool_and(答案 = '' AND 解答 = '') FROM lanvik_exam_items(token)), 'no answers before submission';
    ASSERT (SELECT count(*) FROM lanvik_exam_picture(token, 'e_s1', 1) WHERE 位图 = '\x0102') = 1,
        'a picture of his own set';
    ASSERT (SELECT count(*) FROM lanvik_exam_picture(token, 'x_paid_q1', 1)) = 0, 'no other question';

    SELECT 主键 INTO item FROM lanvik_exam_items(token) WHERE 发表号 = 'e_m1';
    ASSERT lanvik_exam_answer(token, item, 'AB') = 1, 'an answer';
    ASSERT lanvik_exam_answer(token, item, 'AB') = 1, 'the same answer again';
    other := pg_temp.t('exam2');
    ASSERT lanvik_exam_answer(other, item, 'ABD') = 0, 'another examinee''s item is not his';
    ASSERT lanvik_exam_answer(pg_temp.t('forged'), item, 'ABD') = -1, 'a forged token';
    SELECT 主键 INTO item FROM lanvik_exam_items(token) WHERE 性质 = '1' LIMIT 1;
    ASSERT lanvik_exam_answer(token, item, 'A') = 1, 'a right true/false answer';

    report := lanvik_exam_submit(token);
    ASSERT report = E'[考生]：ks''01%　　　　　[考类]：考类''甲%\r\n\r\n总题数：12　　总对数：1　　总题分：16.00　　考生综合得分：2.00\r\n\r\n'
                    || E'知识题：0/0　　　判断题：1/5　　　单选题：0/3\r\n\r\n多选题：0/4　　　填空题：0/0　　　解答题：0/0\r\n\r\n折算为百分制后，[实际得分] = 12.50 分。',
        format('the report: %s', report);
    ASSERT (SELECT 考试得分 FROM lanvik_exam_items(token) WHERE 发表号 = 'e_m1') = 1.0,
        '"AB" to "ABD" worth 2.0 with 多选半分 0.5 scores 1.0, once';
    ASSERT (SELECT bool_and(答案 <> '') FROM lanvik_exam_items(token)), 'answers after submission';
    ASSERT lanvik_exam_answer(token, item, 'B') = -2, 'no answer after submission';
    ASSERT lanvik_exam_result(token) = report, 'the result';
    SELECT * INTO r FROM lanvik_load_examinee(token, '考类''甲%', 'ks''01%');
    ASSERT r.考毕否 = 1 AND r.百分分 = 12.5 AND r.总对数 = 1, format('finished %s', r);

    -- Collation of an empty set and ranking.
    ASSERT lanvik_collate(gly, '考类''甲%', 'ks02') LIKE E'%总题分：0.00　　考生综合得分：0.00%[实际得分] = 0.00 分。',
        'an empty set collates to 0.00';
    ASSERT lanvik_collate_category(gly, '考类''甲%') = 4, 'every examinee of the category';
    ASSERT (SELECT string_agg(考试人 || '=' || 考类排名, ',' ORDER BY 考类排名)
              FROM lanvik_examinee_list(gly, '考类''甲%', true)) = 'ks''01%=1,ks02=2,dup=3,dup=4,old=5',
        'distinct consecutive ranks, ties in row order';
END
$$;

-- Help during an exam, hand marking, the audit trail, the monitor, one exam session per
-- examinee.
DO $$
DECLARE
    qor text := pg_temp.t('qor');
    gly text := pg_temp.t('gly');
    user3 text := pg_temp.t('user3');
    pw text;
    first text;
    second text;
    f1 integer;
    f2 integer;
    tf integer;
    m record;
    r record;
BEGIN
    -- 1 true/false (1 point) and both fill-in items (2 points each) of e_bank, 30 minutes.
    ASSERT lanvik_save_category(qor, '', '阅卷', '', '', '试卷号 = ''e_bank''', '', '', 3, 0, 1, 0, 0, 2, 0,
                                NULL, 1, NULL, NULL, NULL, 2, NULL, NULL,
                                localtimestamp + interval '10 days', 1, 30) = 3, 'a category with fill-in items';
    ASSERT lanvik_add_examinee(gly, '阅卷', 'm1') = 1 AND lanvik_generate_exam_set(gly, '阅卷', 'm1') = 3, 'm1 has a set';
    SELECT 密码 INTO pw FROM lanvik_reissue_password(gly, (SELECT 主键 FROM lanvik_examinee_list(gly, '阅卷')));
    SELECT * INTO m FROM lanvik_exam_monitor(gly, '阅卷');
    ASSERT NOT m.在线 AND m.剩余分钟 = 30 AND m.已答题数 = 0 AND m.总题数 = 3, format('before the login %s', m);

    SELECT 会话 INTO first FROM lanvik_examinee_login('阅卷', 'm1', pw);
    ASSERT (SELECT 在线 FROM lanvik_exam_monitor(gly, '阅卷')), 'logged in now';
    SELECT 主键 INTO f1 FROM lanvik_exam_items(first) WHERE 发表号 = 'e_f1';
    SELECT 主键 INTO f2 FROM lanvik_exam_items(first) WHERE 发表号 = 'e_f2';
    SELECT 主键 INTO tf FROM lanvik_exam_items(first) WHERE 性质 = '1';
    ASSERT lanvik_exam_answer(first, f1, '答 案') = 1 AND lanvik_exam_answer(first, f2, '答案') = 1, 'two answers';

    -- A second login ends the first session: its next call is refused with LV410.
    SELECT 会话 INTO second FROM lanvik_examinee_login('阅卷', 'm1', pw);
    ASSERT pg_temp.outcome(format('SELECT lanvik_exam_heartbeat(%L)', first)) = 'LV410', 'the first window is ended';
    ASSERT pg_temp.outcome(format('SELECT lanvik_exam_answer(%L, %s, ''x'')', first, f1)) = 'LV410', 'and may not answer';
    ASSERT lanvik_exam_heartbeat(second) = 0, 'the second window goes on';
    SELECT * INTO m FROM lanvik_exam_monitor(gly, '阅卷');
    ASSERT m.在线 AND m.已答题数 = 2 AND m.心跳时间 IS NOT NULL, format('the monitor %s', m);
    ASSERT lanvik_exam_submit(second) <> '', 'submitted';
    SELECT * INTO m FROM lanvik_exam_monitor(gly, '阅卷');
    ASSERT NOT m.在线 AND m.考毕否 = 1, format('submitted on the monitor %s', m);
    ASSERT (SELECT count(*) FROM lanvik_exam_monitor(user3, '阅卷')) = 0, 'no monitor for an ordinary user';

    -- Marking by hand: 0..the item's points, fill-in and written items only, counted by collation.
    ASSERT (SELECT string_agg(发表号 || '=' || 考试回答 || '/' || 正确答案, ',' ORDER BY 顺序号)
              FROM lanvik_marking_list(gly, '阅卷')) = 'e_f1=答 案/答案,e_f2=答案/答案', 'the items to mark';
    ASSERT (SELECT count(*) FROM lanvik_marking_list(user3, '阅卷')) = 0, 'nothing to mark for an ordinary user';
    ASSERT lanvik_mark_item(user3, f1, 1, '') = -1, 'an ordinary user may not mark';
    ASSERT lanvik_mark_item(gly, f1, 2.5, '') = -3 AND lanvik_mark_item(gly, f1, -1, '') = -3, 'outside 0..2';
    ASSERT lanvik_mark_item(gly, tf, 1, '') = 0, 'a true/false item is not marked by hand';
    ASSERT lanvik_mark_item(gly, f1, 1.5, '意思对') = 1, 'marked';
    ASSERT lanvik_collate(gly, '阅卷', 'm1') LIKE '%考生综合得分：3.50%填空题：1/2%[实际得分] = 70.00 分。',
        'collation uses the hand mark; not right without the full points';
    ASSERT lanvik_mark_item(gly, f1, 2, '复核') = 1, 'marked again';
    PERFORM lanvik_collate(gly, '阅卷', 'm1');
    SELECT * INTO r FROM lanvik_load_examinee(gly, '阅卷', 'm1');
    ASSERT r.填空对数 = 2 AND r.百分分 = 80, format('full points count right %s', r);

    -- Reopening keeps the answers and the hand mark while the answer stays.
    ASSERT lanvik_reopen_exam(user3, '阅卷', 'm1', '断电') = -1, 'an ordinary user may not reopen';
    ASSERT lanvik_reopen_exam(gly, '阅卷', 'm1', '  ') = -3, 'a reason is needed';
    ASSERT lanvik_reopen_exam(gly, '阅卷', 'm1', '断电') = 1, 'reopened';
    ASSERT lanvik_reopen_exam(gly, '阅卷', 'm1', '断电') = 0, 'only a submitted exam';
    ASSERT lanvik_exam_answer(second, f1, '答 案') = 1, 'the same answer again';
    ASSERT (SELECT 考试得分 FROM lanvik_marking_list(gly, '阅卷') WHERE 主键 = f1) = 2, 'keeps the mark';
    ASSERT lanvik_exam_answer(second, f1, '新答案') = 1, 'another answer';
    SELECT * INTO r FROM lanvik_marking_list(gly, '阅卷') WHERE 主键 = f1;
    ASSERT r.考试得分 = 0 AND r.阅卷人 IS NULL, format('a new answer drops the mark %s', r);

    -- Extra minutes.
    ASSERT lanvik_extend_exam(user3, '阅卷', 'm1', 10, '迟到') = -1, 'an ordinary user may not extend';
    ASSERT lanvik_extend_exam(gly, '阅卷', 'm1', 10, '') = -3 AND lanvik_extend_exam(gly, '阅卷', 'm1', 0, '迟到') = -3
           AND lanvik_extend_exam(gly, '阅卷', 'm1', 601, '迟到') = -3, 'a reason and 1..600 minutes';
    ASSERT lanvik_extend_exam(gly, '阅卷', 'nobody', 10, '迟到') = 0, 'no such examinee';
    ASSERT lanvik_extend_exam(gly, '阅卷', 'M1', 10, '迟到') = 1, 'ten minutes more';
    ASSERT (SELECT 剩余分钟 FROM lanvik_exam_monitor(gly, '阅卷')) = 40, 'shown as minutes left';

    -- Resetting clears every answer and mark; the examinee starts again.
    ASSERT lanvik_reset_exam(user3, '阅卷', 'm1', '重考') = -1, 'an ordinary user may not reset';
    ASSERT lanvik_reset_exam(gly, '阅卷', 'm1', '重考') = 1, 'reset';
    SELECT * INTO m FROM lanvik_exam_monitor(gly, '阅卷');
    ASSERT m.已答题数 = 0 AND m.考毕否 = 0, format('nothing answered %s', m);
    ASSERT (SELECT 登录次数 = 0 AND 已用分钟 = 0 FROM lanvik_load_examinee(gly, '阅卷', 'm1')), 'not started';

    -- The trail: who, what, why, oldest first; only for examinee administrators.
    ASSERT (SELECT string_agg(用户号 || ':' || 操作 || ':' || 原因, ',' ORDER BY 时间)
              FROM lanvik_exam_audit_list(gly, '阅卷', 'm1'))
           = 'Gly:人工阅卷:意思对,Gly:人工阅卷:复核,Gly:重开考试:断电,Gly:延长时间:迟到,Gly:重置试题集:重考',
        'the audit trail';
    ASSERT (SELECT 内容 FROM lanvik_exam_audit_list(gly, '阅卷') WHERE 操作 = '延长时间') = '+10 分钟', 'what was done';
    ASSERT (SELECT count(*) FROM lanvik_exam_audit_list(user3, '阅卷')) = 0, 'no trail for an ordinary user';
    ASSERT pg_temp.outcome('SELECT * FROM lanvik_exam_audit') = '42501', 'the client role cannot read the table';
    ASSERT pg_temp.outcome('DELETE FROM lanvik_exam_audit') = '42501', 'nor change it';
END
$$;

-- Exam time: heartbeats add the minutes between them; long gaps, a pause and a closed window
-- stop the clock; the time up refuses answers.
DO $$
DECLARE
    token text := pg_temp.t('exam2');
    item integer;
BEGIN
    ASSERT lanvik_generate_exam_set(pg_temp.t('gly'), '考类''甲%', 'ks02') = 12, 'a set for ks02';
    ASSERT lanvik_exam_heartbeat(token) = 0, 'the window opens';
    RESET ROLE;
    UPDATE 考生表 SET 心跳时间 = now() - interval '90 seconds' WHERE 考试人 = 'ks02';
    SET LOCAL ROLE lanvik_client;
    ASSERT lanvik_exam_heartbeat(token) = 1, '90 seconds count one minute';
    RESET ROLE;
    ASSERT (SELECT 用时秒 FROM 考生表 WHERE 考试人 = 'ks02') = 30, 'and keep 30 seconds';
    UPDATE 考生表 SET 心跳时间 = now() - interval '10 minutes' WHERE 考试人 = 'ks02';
    SET LOCAL ROLE lanvik_client;
    ASSERT lanvik_exam_heartbeat(token) = 1, 'a lost line gains nothing';
    ASSERT lanvik_exam_pause(token) = 2, 'a pause counts the started minute';
    RESET ROLE;
    UPDATE 考生表 SET 已用分钟 = 89 WHERE 考试人 = 'ks02';
    SET LOCAL ROLE lanvik_client;
    SELECT 主键 INTO item FROM lanvik_exam_items(token) LIMIT 1;
    ASSERT lanvik_exam_answer(token, item, 'A') = 1, 'answers while time is left';
    RESET ROLE;
    UPDATE 考生表 SET 已用分钟 = 90 WHERE 考试人 = 'ks02';
    SET LOCAL ROLE lanvik_client;
    ASSERT lanvik_exam_answer(token, item, 'B') = -3, 'no answer after the time is up';
    ASSERT lanvik_exam_submit(token) <> '', 'submission after the time is up';
END
$$;

-- The scheduled window of a category: not offered, no login and no answer outside it; the
-- closing time ends the open exams with the answers received, on the next call or by the
-- administrator's (or the cron job's) call.
DO $$
DECLARE
    zur text := pg_temp.t('zur');
    gly text := pg_temp.t('gly');
    token text;
    token2 text;
    item integer;
    r record;
BEGIN
    RESET ROLE;
    INSERT INTO 考类表 (考类, 条件串, 有效日, 判断题数, 单选题数, 多选题数, 填空题数, 解答题数)
    VALUES ('定时', '试卷号 = ''e_bank''', localtimestamp + interval '10 days', 3, 0, 0, 0, 0);
    INSERT INTO 考生表 (考类, 考试人, 有效日) VALUES ('定时', 'w1', localtimestamp + interval '10 days'),
        ('定时', 'w2', localtimestamp + interval '10 days'), ('定时', 'w3', localtimestamp + interval '10 days');
    SET LOCAL ROLE lanvik_client;
    ASSERT (SELECT count(*) FROM lanvik_generate_category(gly, '定时') WHERE 试题数 = 9) = 1, 'three sets';

    -- Saving: NULL keeps, an infinite time removes the bound, closing must follow opening.
    ASSERT lanvik_save_category(zur, '', '定时', '', '', '试卷号 = ''e_bank''', '', '', 3, 0, 3, 0, 0, 0, 0,
               NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 1, 90,
               localtimestamp + interval '1 hour', localtimestamp + interval '2 hours') = 2, 'a window in an hour';
    ASSERT lanvik_save_category(zur, '', '定时', '', '', '试卷号 = ''e_bank''', '', '', 3, 0, 3, 0, 0, 0, 0,
               NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 1, 90) = 2, 'saved without the window';
    SELECT * INTO r FROM lanvik_load_category(zur, '定时');
    ASSERT r.开考时间 > localtimestamp AND r.结考时间 > r.开考时间, format('the window is kept: %s', r);
    ASSERT lanvik_save_category(zur, '', '定时', '', '', '', '', '', 3, 0, 3, 0, 0, 0, 0,
               NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 1, 90,
               NULL, localtimestamp) = -2, 'closing before opening is refused';
    ASSERT lanvik_save_category(gly, '', '定时', '', '', '', '', '', 3, 0, 3, 0, 0, 0, 0,
               NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 1, 90,
               '-infinity', 'infinity') = -1, 'only category administrators set the window';
    ASSERT (SELECT 条件串 FROM lanvik_load_category(zur, '定时')) = '试卷号 = ''e_bank''', 'nothing changed';

    -- Before the opening: not offered, no login (the password is not even checked).
    ASSERT '定时' NOT IN (SELECT * FROM lanvik_exam_categories()), 'not offered before the opening';
    ASSERT (SELECT 结果 FROM lanvik_examinee_login('定时', 'w1', 'wrong')) = 3, 'no login before the opening';
    RESET ROLE;
    ASSERT NOT EXISTS (SELECT 1 FROM lanvik_login_failures WHERE account = lvk_examinee_account('定时', 'w1')),
        'and no failure counted';
    SET LOCAL ROLE lanvik_client;

    -- Open: offered, logins and answers.
    ASSERT lanvik_save_category(zur, '', '定时', '', '', '试卷号 = ''e_bank''', '', '', 3, 0, 3, 0, 0, 0, 0,
               NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 1, 90,
               localtimestamp - interval '1 minute', 'infinity') = 2, 'opened a minute ago, no closing';
    ASSERT (SELECT 结考时间 IS NULL FROM lanvik_load_category(zur, '定时')), 'infinity removes the closing';
    ASSERT '定时' IN (SELECT * FROM lanvik_exam_categories()), 'offered while open';
    SELECT 会话 INTO token FROM lanvik_examinee_login('定时', 'w1', '');
    SELECT 会话 INTO token2 FROM lanvik_examinee_login('定时', 'w2', '');
    ASSERT token IS NOT NULL AND token2 IS NOT NULL, 'logins while open';
    ASSERT lanvik_exam_begin(token, '张三', '测试部', '1234567') = 1 AND lanvik_exam_begin(token2, '李四', '测试部', '1234567') = 1,
        'both start';
    SELECT 主键 INTO item FROM lanvik_exam_items(token) ORDER BY 顺序号 LIMIT 1;
    ASSERT lanvik_exam_answer(token, item, 'A') = 1, 'an answer while open';

    -- The opening moved into the future again: answers refused, nothing ended.
    RESET ROLE;
    UPDATE 考类表 SET 开考时间 = localtimestamp + interval '1 hour' WHERE 考类 = '定时';
    SET LOCAL ROLE lanvik_client;
    ASSERT lanvik_exam_answer(token, item, 'B') = -4, 'no answer before the opening';
    RESET ROLE;
    ASSERT (SELECT 考试回答 FROM 考题库 WHERE 主键 = item) = 'A' AND
           (SELECT 考毕否 FROM 考生表 WHERE 考类 = '定时' AND 考试人 = 'w1') = 0, 'the answer and the exam stay';

    -- Closed: the next call of an examinee ends his exam with the answers received.
    UPDATE 考类表 SET 开考时间 = localtimestamp - interval '2 hours', 结考时间 = localtimestamp - interval '1 second'
     WHERE 考类 = '定时';
    SET LOCAL ROLE lanvik_client;
    ASSERT '定时' NOT IN (SELECT * FROM lanvik_exam_categories()), 'not offered after the closing';
    ASSERT lanvik_exam_answer(token, item, 'B') = -4, 'no answer after the closing';
    RESET ROLE;
    SELECT * INTO r FROM 考生表 WHERE 考类 = '定时' AND 考试人 = 'w1';
    ASSERT r.考毕否 = 1 AND r.总对数 = 1 AND r.总题数 = 3, format('w1 ended with his answer: %s', r);
    ASSERT (SELECT 考毕否 FROM 考生表 WHERE 考类 = '定时' AND 考试人 = 'w2') = 0, 'w2 not yet';
    SET LOCAL ROLE lanvik_client;
    ASSERT lanvik_end_closed_exams(pg_temp.t('user3')) = -1, 'an ordinary user ends nothing';
    ASSERT lanvik_end_closed_exams(gly) = 1, 'the administrator ends w2 (w3 never started)';
    ASSERT lanvik_end_closed_exams(gly) = 0, 'and nothing twice';
    ASSERT lanvik_exam_heartbeat(token2) = -4, 'w2''s window hears it is over';
    ASSERT (SELECT 结果 FROM lanvik_examinee_login('定时', 'w3', '')) = 3, 'no login after the closing';
    RESET ROLE;
    ASSERT (SELECT string_agg(考试人 || ':' || 考毕否, ',' ORDER BY 考试人) FROM 考生表 WHERE 考类 = '定时')
           = 'w1:1,w2:1,w3:0', 'started exams ended, the absent examinee untouched';
    ASSERT lvk_end_closed_exams() = 0, 'the cron job finds nothing left';
    SET LOCAL ROLE lanvik_client;
END
$$;

-- Papers: upload, staged questions, download rights, review.
DO $$
DECLARE
    user3 text := pg_temp.t('user3');
    upload text;
    p record;
BEGIN
    ASSERT pg_temp.upload('', 't_p1', 't_user3', 30, 5, 0) = -1, 'upload: no session';
    ASSERT pg_temp.upload(user3, 't_p1', 't_user3', 19, 5, 0) = 0, 'upload: 19 questions';
    ASSERT pg_temp.upload(user3, 't_p2', 't_other', 30, 5, 0) = 1, 'upload: a paper in another''s name';
    ASSERT pg_temp.upload(user3, 't_p1', 't_user3', 30, 9, 7) = 3, 'upload: created';
    SELECT * INTO p FROM lanvik_paper(user3, 't_p1');
    ASSERT p.信誉度 = 3 AND p.虚拟金 = 0 AND p.名称 = '测试试卷''s', 'capped level, no price';
    ASSERT pg_temp.upload(pg_temp.t('other'), 't_p1', 't_other', 30, 5, 0) = 1, 'upload: another owner''s paper';
    ASSERT pg_temp.upload(pg_temp.t('low'), 'low_x', 't_low', 30, 1, 0) = 1, 'upload: quota full';

    ASSERT lanvik_reserve_question(user3, 't_p1', 'e_j01') = 0, 'a number of another paper';
    ASSERT lanvik_reserve_question(user3, 't_p1', 'q''1%') = 1, 'a free number';
    ASSERT lanvik_reserve_question(pg_temp.t('other'), 'x_free', 'Q''1%') = 0, 'reserved by another user';
    upload := lanvik_upload_begin(user3, 't_p1');
    ASSERT upload <> '' AND lanvik_upload_begin(user3, 'x_free') = '', 'only his own paper';
    ASSERT lanvik_upload_question(user3, upload, 'q''1%', 't_user3', 100, 1, NULL, NULL, '', '', '', '1', '',
                                  1, '', '问题', '', 'png', '\x01', '', '', '', '', '', 'A', '', NULL, '', 60,
                                  0, 0, 0, 1) = 1, 'a new question staged';
    ASSERT lanvik_upload_question(user3, upload, 'e_j02', 't_user3', 100, 1, NULL, NULL, '', '', '', '1', '',
                                  1, '', '问题', '', '', NULL, '', '', '', '', '', 'A', '', NULL, '', 60,
                                  0, 0, 0, 1) = -1, 'another paper''s number refused';
    ASSERT lanvik_upload_question(pg_temp.t('other'), upload, 'q2', '', 100, 1, NULL, NULL, '', '', '', '1', '',
                                  1, '', '', '', '', NULL, '', '', '', '', '', 'A', '', NULL, '', 60,
                                  0, 0, 0, 1) = -1, 'another user''s upload id';
    ASSERT (SELECT count(*) FROM lanvik_paper_questions(user3, 't_p1')) = 0, 'nothing visible before the end';
    ASSERT lanvik_upload_finish(user3, upload) = 1, 'the swap';
    ASSERT (SELECT 信誉度 FROM lanvik_paper_questions(user3, 't_p1')) = 3, 'level raised by 4, capped at his own';
    ASSERT lanvik_upload_finish(user3, upload) = -1, 'an upload ends once';

    -- Download rights.
    ASSERT pg_temp.outcome($q$SELECT * FROM lanvik_paper_questions(current_setting('t.user3'), 'x_paid')$q$) = '42501',
        'a priced paper before paying';
    ASSERT pg_temp.outcome($q$SELECT xiazai_shijuan(current_setting('t.user3'), 'x_hidden', 0)$q$) = '42501',
        'download: not published';
    ASSERT xiazai_shijuan(user3, 'X_PAID', 0) = 3, 'a priced paper costs its price';
    ASSERT (SELECT count(*) FROM lanvik_paper_questions(user3, 'x_paid')) = 1, 'paid: readable';
    ASSERT pg_temp.outcome($q$SELECT xiazai_shijuan(current_setting('t.user3'), 'x_paid', 0)$q$) = 'LV001',
        'not enough 虚拟金';
    ASSERT (SELECT 虚拟金 FROM lanvik_load_user(user3, 't_user3')) = 2, '5 - 3';
    ASSERT tongji_shijuan(user3, 't_p1') = 1 AND tongji_shijuan(user3, 'no such') = -1, 'recount';
END
$$;

-- The batch stage: numbers reserved and questions staged in one call, each question refused
-- on its own, the same rights and rules as the single calls.
DO $$
DECLARE
    user3 text := pg_temp.t('user3');
    other text := pg_temp.t('other');
    upload text := lanvik_upload_begin(pg_temp.t('user3'), 't_p1');
    one CONSTANT bytea[] := ARRAY[NULL]::bytea[];
BEGIN
    ASSERT lanvik_reserve_question(other, 'x_free', 'b_held') = 1, 'b_held reserved by another user';
    ASSERT pg_temp.stage_batch(other, upload, ARRAY['b_x', 'b_y'], ARRAY[5, 5], ARRAY[NULL, NULL]::bytea[])
           = ARRAY[-1, -1], 'another user''s upload id: every question refused';
    ASSERT lanvik_reserve_question(user3, 'x_free', 'b_x') = 1, 'nothing reserved for a refused upload';
    ASSERT pg_temp.stage_batch(user3, upload, ARRAY['b_new', 'e_j01', 'b_held', ' ', 'q''1%', 'b_pic'],
                               ARRAY[1, 1, 1, 1, 9, NULL], ARRAY[NULL, NULL, NULL, NULL, NULL, '\x00ff00']::bytea[])
           = ARRAY[1, -2, -2, -1, 0, 1], 'new, another paper''s, reserved by another, blank, replaced, new';
    ASSERT lanvik_reserve_question(other, 'x_free', 'b_new') = 0, 'reserved for the uploader';
    ASSERT lanvik_reserve_question(other, 'x_free', 'b_held') = 1, 'another''s reservation kept';
    ASSERT pg_temp.outcome(format('SELECT pg_temp.stage_batch(%L, %L, ARRAY[''b_z''], ARRAY[1], ARRAY[NULL]::bytea[])',
                                  '', upload)) = '28P01', 'no session';
    ASSERT pg_temp.outcome(format('SELECT pg_temp.stage_batch(%L, %L, ARRAY[''b_z''], ARRAY[1], ARRAY[NULL]::bytea[])',
                                  pg_temp.t('exam'), upload)) = '28P01', 'an exam token is no session';
    ASSERT pg_temp.outcome(format('SELECT pg_temp.stage_batch(%L, %L, ARRAY[''b_z''], ARRAY[1, 2], ARRAY[NULL]::bytea[])',
                                  user3, upload)) = '22023', 'arrays of different lengths';
    ASSERT (SELECT count(*) FROM lanvik_paper_questions(user3, 't_p1') WHERE 发表号 = 'b_new') = 0,
        'nothing visible before the end';
    ASSERT lanvik_upload_finish(user3, upload) = 3, 'the swap';
    ASSERT (SELECT array_agg(信誉度 ORDER BY 发表号) FROM lanvik_paper_questions(user3, 't_p1'))
           = ARRAY[3, 3, 3]::smallint[], 'levels raised by 4 and capped at the uploader''s';
    ASSERT (SELECT 位图 FROM lanvik_paper_questions(user3, 't_p1') WHERE 发表号 = 'b_pic') = '\x00ff00',
        'a picture byte for byte';
END
$$;

-- The console: Zur's statements as the console role, never the password hashes.
DO $$
DECLARE
    zur text := pg_temp.t('zur');
BEGIN
    ASSERT (SELECT affected FROM lanvik_console(zur, $q$Update 总题库 Set 问题 = '新的 ''x''' Where 发表号 = 'q''1%'$q$)) = 1,
        'the console writes';
    ASSERT (SELECT value FROM lanvik_console(zur, $q$Select 问题 As ZiDuan From 总题库 Where 发表号 = 'q''1%' LIMIT 1$q$)) = '新的 ''x''',
        'the console reads one value';
    ASSERT pg_temp.outcome($q$SELECT * FROM lanvik_console(current_setting('t.zur'), 'Select 密码 From 用户表')$q$) = '42501',
        'no password hash through the console';
    ASSERT pg_temp.outcome($q$SELECT * FROM lanvik_console(current_setting('t.zur'), 'Select token_hash From lanvik_sessions')$q$) = '42501',
        'no session through the console';
    ASSERT pg_temp.outcome($q$SELECT * FROM lanvik_console(current_setting('t.zur'), 'drop table 考题库')$q$) = '42501',
        'no DDL through the console';
END
$$;

RESET ROLE;

-- What only the server sees: hashes, never passwords.
DO $$
BEGIN
    ASSERT NOT EXISTS (SELECT 1 FROM 用户表 WHERE 用户号 LIKE 't\_%' AND 密码 NOT LIKE '$2a$08$%'),
        'every password is stored as a bcrypt hash';
    ASSERT NOT EXISTS (SELECT 1 FROM lanvik_sessions WHERE length(token_hash) <> 32), 'only token hashes';
END
$$;

ROLLBACK;
\echo 'ok: server/tests.sql (client rights, API rights, sessions, login delays, exams, conditions, papers, batch upload, console)'
