-- Server functions: the helpers the program's statements call (abs of a text, newid, rnd)
-- and the API: every write and every read of private data the program does on the server.
--
-- Run as the owner role after schema.sql. Plain SQL without psql commands, safe to run
-- again: every function of the schema is dropped and created anew, then the grants at the
-- end decide who may call what. The API functions run as their owner (SECURITY DEFINER)
-- with a fixed search_path, time zone and timeouts of their own, so that nothing the caller
-- sets in his session changes what they do; they decide every right from the server's own
-- rows (the session token names the caller). server/README.md lists them with their rights.

SET search_path = lanvik, public;

-- Old signatures (a password with every call) and changed result types: start afresh.
DO $$
DECLARE
    f regprocedure;
BEGIN
    FOR f IN SELECT p.oid::regprocedure
               FROM pg_proc AS p JOIN pg_namespace AS n ON n.oid = p.pronamespace
              WHERE n.nspname = 'lanvik'
                AND NOT EXISTS (SELECT 1 FROM pg_depend AS d
                                 WHERE d.classid = 'pg_proc'::regclass AND d.objid = p.oid
                                   AND d.deptype = 'e') LOOP
        EXECUTE format('DROP FUNCTION %s CASCADE', f);
    END LOOP;
END
$$;

-- ---------------------------------------------------------------------------------------
-- Helpers for the program's statements.

-- Abs(性质): the leading number of a text, as the local engine reads it ("12 道" -> 12,
-- blanks skipped); 0 when the text does not start with a number.
CREATE OR REPLACE FUNCTION abs(value text) RETURNS numeric
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
    SELECT coalesce(pg_catalog.abs(substring(pg_catalog.btrim(value)
               FROM '^([-+]?(?:[0-9]+[.]?[0-9]*|[.][0-9]+))')::numeric), 0)
$$;

CREATE OR REPLACE FUNCTION abs(value citext) RETURNS numeric
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
    SELECT lanvik.abs(value::text)
$$;

-- Newid() and Rnd(x) only ever order rows at random.
CREATE OR REPLACE FUNCTION newid() RETURNS uuid
LANGUAGE sql VOLATILE PARALLEL SAFE AS $$
    SELECT pg_catalog.gen_random_uuid()
$$;

CREATE OR REPLACE FUNCTION rnd(seed anyelement) RETURNS double precision
LANGUAGE sql VOLATILE PARALLEL SAFE AS $$
    SELECT pg_catalog.random()
$$;

CREATE OR REPLACE FUNCTION rnd() RETURNS double precision
LANGUAGE sql VOLATILE PARALLEL SAFE AS $$
    SELECT pg_catalog.random()
$$;

-- ---------------------------------------------------------------------------------------
-- Password hashes (bcrypt through pgcrypto).

CREATE OR REPLACE FUNCTION lanvik_hash(password text) RETURNS text
LANGUAGE sql VOLATILE SET search_path = lanvik, public, pg_temp AS $$
    SELECT crypt(password, gen_salt('bf', 8))
$$;

-- True when password matches the stored bcrypt hash. A missing or non-bcrypt hash (an
-- unknown user, an account without a password) costs the same hashing time and is false,
-- so that the time taken does not tell which user names exist.
CREATE OR REPLACE FUNCTION lanvik_password_ok(hash text, password text) RETURNS boolean
LANGUAGE plpgsql VOLATILE SET search_path = lanvik, public, pg_temp AS $$
BEGIN
    IF hash IS NULL OR hash NOT LIKE '$2_$%' THEN
        PERFORM crypt(coalesce(password, ''), '$2a$08$' || repeat('.', 22));
        RETURN false;
    END IF;
    RETURN crypt(coalesce(password, ''), hash) = hash;
END
$$;

-- True when the password has the length every account password must have.
CREATE OR REPLACE FUNCTION lanvik_password_valid(password text) RETURNS boolean
LANGUAGE sql IMMUTABLE AS $$
    SELECT coalesce(char_length(password) BETWEEN 5 AND 20, false)
$$;

-- ---------------------------------------------------------------------------------------
-- Internals: settings, tokens, sessions, login delays. Never callable by the client role.

CREATE FUNCTION lvk_setting(setting text) RETURNS numeric
LANGUAGE sql STABLE SET search_path = lanvik, public, pg_temp AS $$
    SELECT value::numeric FROM lanvik_settings WHERE name = setting
$$;

-- This and the two window tests below run on every exam call: they carry no SET clause, so
-- that the planner inlines them into the caller (a SET clause costs a settings save and
-- restore per call, about a fifth of an answer's server time). They name nothing through the
-- search path (digest is qualified) and, like every lvk_ function, only the owner's functions
-- call them, each with its own pinned search_path.
CREATE FUNCTION lvk_token_hash(token text) RETURNS bytea
LANGUAGE sql IMMUTABLE AS $$
    SELECT lanvik.digest(coalesce(token, ''), 'sha256')
$$;

-- A new session: 128 random bits as hex; only the hash is stored.
CREATE FUNCTION lvk_new_session(session_kind text, account citext, category citext,
                                examinee citext) RETURNS text
LANGUAGE plpgsql VOLATILE SET search_path = lanvik, public, pg_temp AS $$
DECLARE
    token text := encode(gen_random_bytes(16), 'hex');
    hours numeric := lvk_setting(CASE session_kind WHEN 'exam' THEN 'exam_session_hours'
                                                   ELSE 'session_hours' END);
BEGIN
    DELETE FROM lanvik_sessions WHERE expires < now() - interval '1 day';
    INSERT INTO lanvik_sessions (token_hash, kind, 用户号, 考类, 考试人, expires)
    VALUES (lvk_token_hash(token), session_kind, account, category, examinee,
            now() + make_interval(secs => coalesce(hours, 12) * 3600));
    RETURN token;
END
$$;

-- The account of a live user session; a row of NULLs when the token is unknown or expired.
CREATE FUNCTION lvk_caller(token text) RETURNS 用户表
LANGUAGE sql STABLE SET search_path = lanvik, public, pg_temp AS $$
    SELECT u.*
      FROM lanvik_sessions AS s JOIN 用户表 AS u ON u.用户号 = s.用户号
     WHERE s.token_hash = lvk_token_hash(token) AND s.kind = 'user' AND s.expires > now()
$$;

-- 考类 and 考试人 of a live exam session; NULLs otherwise. A session that a newer login of
-- the same examinee ended raises LV410, so that its window learns why (and does not log in
-- again by itself, which would end the newer one).
CREATE FUNCTION lvk_examinee(token text, OUT category citext, OUT examinee citext)
LANGUAGE plpgsql STABLE SET search_path = lanvik, public, pg_temp AS $$
DECLARE
    s lanvik_sessions%ROWTYPE;
BEGIN
    SELECT * INTO s FROM lanvik_sessions AS x
     WHERE x.token_hash = lvk_token_hash(token) AND x.kind = 'exam' AND x.expires > now();
    IF s.replaced IS NOT NULL THEN
        RAISE EXCEPTION 'exam session ended by a newer login of the examinee'
            USING ERRCODE = 'LV410';
    END IF;
    category := s.考类;
    examinee := s.考试人;
END
$$;

-- The roles of the Parts, from the server row: level of at least min_level and, when names
-- is given, one of those user ids.
CREATE FUNCTION lvk_may(caller 用户表, min_level integer, names text[] DEFAULT NULL)
RETURNS boolean
LANGUAGE sql STABLE SET search_path = lanvik, public, pg_temp AS $$
    SELECT caller.用户号 IS NOT NULL AND coalesce(caller.信誉度, 0) >= min_level
           AND (names IS NULL OR caller.用户号 = ANY (names::citext[]))
$$;

-- Seconds an account must still wait before its next login try (0: may try now). The first
-- throttle_free_failures failures cost nothing, then every failure doubles the wait up to
-- throttle_max_seconds. Nobody is ever locked out for good.
CREATE FUNCTION lvk_login_wait(the_kind text, the_account citext) RETURNS integer
LANGUAGE sql STABLE SET search_path = lanvik, public, pg_temp AS $$
    SELECT coalesce(max(greatest(0, ceil(extract(epoch FROM
               f.last_failure
               + make_interval(secs => least(power(2, f.failures - lvk_setting('throttle_free_failures') - 1),
                                             lvk_setting('throttle_max_seconds')))
               - now())))::integer), 0)
      FROM lanvik_login_failures AS f
     WHERE f.kind = the_kind AND f.account = the_account
       AND f.failures > lvk_setting('throttle_free_failures')
$$;

CREATE FUNCTION lvk_login_failed(the_kind text, the_account citext) RETURNS void
LANGUAGE sql VOLATILE SET search_path = lanvik, public, pg_temp AS $$
    INSERT INTO lanvik_login_failures AS f (kind, account, failures, last_failure)
    VALUES (the_kind, the_account, 1, now())
    ON CONFLICT (kind, account)
    DO UPDATE SET failures = least(f.failures + 1, 1000), last_failure = now()
$$;

CREATE FUNCTION lvk_login_succeeded(the_kind text, the_account citext) RETURNS void
LANGUAGE sql VOLATILE SET search_path = lanvik, public, pg_temp AS $$
    DELETE FROM lanvik_login_failures WHERE kind = the_kind AND account = the_account
$$;

-- Refuses a try while the account's delay runs: SQLSTATE LV429, the seconds in DETAIL.
CREATE FUNCTION lvk_check_login_wait(the_kind text, the_account citext) RETURNS void
LANGUAGE plpgsql STABLE SET search_path = lanvik, public, pg_temp AS $$
DECLARE
    wait integer := lvk_login_wait(the_kind, the_account);
BEGIN
    IF wait > 0 THEN
        RAISE EXCEPTION 'too many failed logins: try again after % seconds', wait
            USING ERRCODE = 'LV429', DETAIL = wait::text;
    END IF;
END
$$;

CREATE FUNCTION lvk_examinee_account(category text, examinee text) RETURNS citext
LANGUAGE sql IMMUTABLE AS $$
    SELECT (coalesce(category, '') || chr(31) || coalesce(examinee, ''))::lanvik.citext
$$;

-- ---------------------------------------------------------------------------------------
-- Accounts and sessions.

-- Creates an account or, when it exists, gives it a new password and level. 3 created,
-- 2 updated. For provisioning and administration only: the client role may not call it.
CREATE FUNCTION lanvik_add_user(userid text, password text, credibility integer DEFAULT 1)
RETURNS integer
LANGUAGE plpgsql SET search_path = lanvik, public, pg_temp AS $$
DECLARE
    id citext := btrim(coalesce(userid, ''));
BEGIN
    IF id = '' THEN
        RAISE EXCEPTION 'lanvik_add_user: empty user id' USING ERRCODE = 'invalid_parameter_value';
    END IF;
    IF NOT lanvik_password_valid(password) THEN
        RAISE EXCEPTION 'lanvik_add_user: a password has 5 to 20 characters'
            USING ERRCODE = 'invalid_parameter_value';
    END IF;
    IF credibility IS NULL OR credibility NOT BETWEEN 0 AND 9 THEN
        RAISE EXCEPTION 'lanvik_add_user: level 0 to 9' USING ERRCODE = 'invalid_parameter_value';
    END IF;
    UPDATE 用户表 SET 密码 = lanvik_hash(password), 信誉度 = credibility,
                      修改日期 = localtimestamp(0)
     WHERE 用户号 = id;
    IF FOUND THEN
        RETURN 2;
    END IF;
    INSERT INTO 用户表 (用户号, 密码, 信誉度, 修改日期)
    VALUES (id, lanvik_hash(password), credibility, localtimestamp(0));
    RETURN 3;
END
$$;

-- The login: the user's row without the password hash and a new session token (会话) when
-- userid and password match, no row otherwise (an unknown user and a wrong password are not
-- told apart). While the account's login delay runs: error LV429, nothing checked.
CREATE FUNCTION lanvik_login(userid text, password text)
RETURNS TABLE (用户号 citext, 信誉度 smallint, 位关联 text, 位置 citext, 阶段 citext,
               类别 citext, 性质 citext, 难度 citext, 排序 integer, 考题数 integer,
               考试分钟 integer, 已用分钟 integer, 背景色 smallint, 试卷号 citext,
               总题号 citext, 考题号 text, 虚拟金 double precision, 积分数 double precision,
               加入日期 timestamp, 登录日期 timestamp, 会话 text)
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = lanvik, public, pg_temp SET statement_timeout = '15s' SET lock_timeout = '3s'
SET TimeZone FROM CURRENT AS $$
#variable_conflict use_column
DECLARE
    account lanvik.用户表%ROWTYPE;
    now_ timestamp := localtimestamp(0);
    key citext := btrim(coalesce(userid, ''));
BEGIN
    PERFORM lvk_check_login_wait('user', key);
    SELECT * INTO account FROM lanvik.用户表 AS u WHERE u.用户号 = key;
    IF NOT lanvik_password_ok(account.密码, password) THEN
        PERFORM lvk_login_failed('user', key);
        RETURN;
    END IF;
    PERFORM lvk_login_succeeded('user', key);
    UPDATE lanvik.用户表 AS u
       SET 积分数 = CASE WHEN coalesce(u.积分数, 0) < 999999999 THEN coalesce(u.积分数, 0) + 1
                        ELSE u.积分数 END,
           登录日期 = now_,
           加入日期 = CASE WHEN u.登录日期 IS NULL OR u.登录日期 <= '2010-01-01' THEN now_
                          ELSE u.加入日期 END
     WHERE u.用户号 = account.用户号;
    RETURN QUERY
        SELECT u.用户号, u.信誉度, u.位关联, u.位置, u.阶段, u.类别, u.性质, u.难度, u.排序,
               u.考题数, u.考试分钟, u.已用分钟, u.背景色, u.试卷号, u.总题号, u.考题号,
               u.虚拟金, u.积分数, u.加入日期, account.登录日期,
               lvk_new_session('user', u.用户号, NULL, NULL)
          FROM lanvik.用户表 AS u
         WHERE u.用户号 = account.用户号;
END
$$;

-- Ends a session (a user's or an examinee's). 1 ended, 0 no such live session.
CREATE FUNCTION lanvik_logout(session text) RETURNS integer
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = lanvik, public, pg_temp SET statement_timeout = '15s' SET lock_timeout = '3s'
SET TimeZone FROM CURRENT AS $$
BEGIN
    DELETE FROM lanvik_sessions WHERE token_hash = lvk_token_hash(session) AND expires > now();
    RETURN CASE WHEN FOUND THEN 1 ELSE 0 END;
END
$$;

-- Password change. 0 no such user; 1 the old password is wrong; 2 changed; -1 the new
-- password does not have 5 to 20 characters. "Qor" or "Zur" with level 8 or more, proven by
-- the session, set any user's password without the old one. A wrong old password counts as
-- a failed login of that account (and waits its delay: LV429).
CREATE FUNCTION lanvik_change_password(session text, userid text, oldpw text, newpw text)
RETURNS integer
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = lanvik, public, pg_temp SET statement_timeout = '15s' SET lock_timeout = '3s'
SET TimeZone FROM CURRENT AS $$
DECLARE
    account 用户表%ROWTYPE;
    may_reset boolean := lvk_may(lvk_caller(session), 8, ARRAY['Qor', 'Zur']);
BEGIN
    SELECT * INTO account FROM 用户表 WHERE 用户号 = btrim(coalesce(userid, ''))::citext FOR UPDATE;
    IF NOT FOUND THEN
        RETURN 0;
    END IF;
    IF NOT lanvik_password_valid(newpw) THEN
        RETURN -1;
    END IF;
    IF NOT may_reset THEN
        PERFORM lvk_check_login_wait('user', account.用户号);
        IF NOT lanvik_password_ok(account.密码, oldpw) THEN
            PERFORM lvk_login_failed('user', account.用户号);
            RETURN 1;
        END IF;
    END IF;
    UPDATE 用户表 SET 密码 = lanvik_hash(newpw), 修改日期 = localtimestamp(0)
     WHERE 用户号 = account.用户号;
    RETURN 2;
END
$$;

-- The row the program keeps of a remote user (LoadRemoteUser), without the hash: the
-- caller's own, or any user's for "Qor"/"Zur" of level 9. No row otherwise.
CREATE FUNCTION lanvik_load_user(session text, userid text)
RETURNS TABLE (用户号 citext, 信誉度 smallint, 位关联 text, 虚拟金 double precision,
               积分数 double precision, 加入日期 timestamp, 登录日期 timestamp)
LANGUAGE sql SECURITY DEFINER
SET search_path = lanvik, public, pg_temp SET statement_timeout = '15s' SET lock_timeout = '3s'
SET TimeZone FROM CURRENT AS $$
    SELECT u.用户号, u.信誉度, u.位关联, u.虚拟金, u.积分数, u.加入日期, u.登录日期
      FROM lvk_caller(session) AS c JOIN 用户表 AS u ON u.用户号 = btrim(coalesce(userid, ''))::citext
     WHERE c.用户号 = u.用户号 OR lvk_may(c, 9, ARRAY['Qor', 'Zur'])
$$;

-- The profile columns of one user: the caller's own, or any user's for "Qor"/"Zur" of level 9.
CREATE FUNCTION lanvik_profile(session text, userid text)
RETURNS TABLE (用户号 citext, 信誉度 smallint, 位关联 text, 位置 citext, 阶段 citext, 类别 citext,
               排序 integer, 身份 text, 远程否 integer, 资金数 double precision,
               虚拟金 double precision, 积分数 double precision, 下载数 integer, 上传数 integer,
               姓名 text, 性别 text, 身份证 text, QQ号 text, 邮件 text, 电话 text, 邮编 text,
               地址 text, 开户行 text, 账号 text, 说明 text, 加入日期 timestamp,
               修改日期 timestamp)
LANGUAGE sql SECURITY DEFINER
SET search_path = lanvik, public, pg_temp SET statement_timeout = '15s' SET lock_timeout = '3s'
SET TimeZone FROM CURRENT AS $$
    SELECT u.用户号, u.信誉度, u.位关联, u.位置, u.阶段, u.类别, u.排序, u.身份, u.远程否,
           u.资金数, u.虚拟金, u.积分数, u.下载数, u.上传数, u.姓名, u.性别, u.身份证, u.QQ号,
           u.邮件, u.电话, u.邮编, u.地址, u.开户行, u.账号, u.说明, u.加入日期, u.修改日期
      FROM lvk_caller(session) AS c JOIN 用户表 AS u ON u.用户号 = btrim(coalesce(userid, ''))::citext
     WHERE c.用户号 = u.用户号 OR lvk_may(c, 9, ARRAY['Qor', 'Zur'])
$$;

-- Saves the profile window. -1 no live session; 0 no such user; 1 refused (another user's
-- row and the caller is not "Qor"/"Zur" of level 9); 2 saved. A user saving his own row
-- writes only his own details: 位置, 阶段, 类别, 身份, 地址, 位关联, 开户行, 账号, 说明, 性别,
-- 邮件, 电话, 邮编, 远程否, and 姓名/身份证/QQ号 while they are not fixed (远程否 0). The
-- level, gold, points, counters and dates are written only by the profile administrator
-- (level capped to 0..9); 修改日期 is the server clock.
CREATE FUNCTION lanvik_save_profile(session text, userid text, p信誉度 integer, p位置 text,
                                    p阶段 text, p类别 text, p身份 text, p姓名 text, p性别 text,
                                    p身份证 text, pQQ号 text, p邮件 text, p电话 text, p邮编 text,
                                    p地址 text, p位关联 text, p开户行 text, p账号 text, p说明 text,
                                    p远程否 integer, p加入日期 timestamp, p排序 integer,
                                    p资金数 double precision, p虚拟金 double precision,
                                    p积分数 double precision, p下载数 integer, p上传数 integer)
RETURNS integer
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = lanvik, public, pg_temp SET statement_timeout = '15s' SET lock_timeout = '3s'
SET TimeZone FROM CURRENT AS $$
DECLARE
    caller 用户表 := lvk_caller(session);
    account 用户表%ROWTYPE;
    admin boolean;
    fixed boolean;
BEGIN
    IF caller.用户号 IS NULL THEN
        RETURN -1;
    END IF;
    SELECT * INTO account FROM 用户表 WHERE 用户号 = btrim(coalesce(userid, ''))::citext FOR UPDATE;
    IF NOT FOUND THEN
        RETURN 0;
    END IF;
    admin := lvk_may(caller, 9, ARRAY['Qor', 'Zur']);
    IF NOT admin AND account.用户号 <> caller.用户号 THEN
        RETURN 1;
    END IF;
    fixed := NOT admin AND coalesce(account.远程否, 0) <> 0;
    UPDATE 用户表 SET
        位置 = coalesce(p位置, ''), 阶段 = coalesce(p阶段, ''), 类别 = coalesce(p类别, ''),
        身份 = coalesce(p身份, ''), 地址 = coalesce(p地址, ''), 位关联 = coalesce(p位关联, ''),
        开户行 = coalesce(p开户行, ''), 账号 = coalesce(p账号, ''), 说明 = coalesce(p说明, ''),
        性别 = coalesce(p性别, ''), 邮件 = coalesce(p邮件, ''), 电话 = coalesce(p电话, ''),
        邮编 = coalesce(p邮编, ''), 远程否 = CASE WHEN coalesce(p远程否, 0) <> 0 THEN -1 ELSE 0 END,
        姓名 = CASE WHEN fixed THEN 姓名 ELSE coalesce(p姓名, '') END,
        身份证 = CASE WHEN fixed THEN 身份证 ELSE coalesce(p身份证, '') END,
        QQ号 = CASE WHEN fixed THEN QQ号 ELSE coalesce(pQQ号, '') END,
        信誉度 = CASE WHEN admin THEN least(greatest(coalesce(p信誉度, 信誉度), 0), 9) ELSE 信誉度 END,
        加入日期 = CASE WHEN admin THEN coalesce(p加入日期, 加入日期) ELSE 加入日期 END,
        排序 = CASE WHEN admin THEN coalesce(p排序, 排序) ELSE 排序 END,
        资金数 = CASE WHEN admin THEN coalesce(p资金数, 资金数) ELSE 资金数 END,
        虚拟金 = CASE WHEN admin THEN coalesce(p虚拟金, 虚拟金) ELSE 虚拟金 END,
        积分数 = CASE WHEN admin THEN coalesce(p积分数, 积分数) ELSE 积分数 END,
        下载数 = CASE WHEN admin THEN coalesce(p下载数, 下载数) ELSE 下载数 END,
        上传数 = CASE WHEN admin THEN coalesce(p上传数, 上传数) ELSE 上传数 END,
        修改日期 = localtimestamp(0)
     WHERE 用户号 = account.用户号;
    RETURN 2;
END
$$;

-- Clears the login delay of a user account ("Qor"/"Zur" of level 8 or more). The number of
-- delays cleared (0 or 1); -1 refused.
CREATE FUNCTION lanvik_clear_login_delay(session text, userid text) RETURNS integer
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = lanvik, public, pg_temp SET statement_timeout = '15s' SET lock_timeout = '3s'
SET TimeZone FROM CURRENT AS $$
DECLARE
    n integer;
BEGIN
    IF NOT lvk_may(lvk_caller(session), 8, ARRAY['Qor', 'Zur']) THEN
        RETURN -1;
    END IF;
    DELETE FROM lanvik_login_failures WHERE kind = 'user' AND account = btrim(coalesce(userid, ''))::citext;
    GET DIAGNOSTICS n = ROW_COUNT;
    RETURN n;
END
$$;

-- Clears the login delay of an examinee ("Qor"/"Zur"/"Gly" of level 8 or more). 0 or 1;
-- -1 refused.
CREATE FUNCTION lanvik_clear_examinee_delay(session text, kaolei text, kaoshiren text)
RETURNS integer
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = lanvik, public, pg_temp SET statement_timeout = '15s' SET lock_timeout = '3s'
SET TimeZone FROM CURRENT AS $$
DECLARE
    n integer;
BEGIN
    IF NOT lvk_may(lvk_caller(session), 8, ARRAY['Qor', 'Zur', 'Gly']) THEN
        RETURN -1;
    END IF;
    DELETE FROM lanvik_login_failures
     WHERE kind = 'exam' AND account = lvk_examinee_account(kaolei, kaoshiren);
    GET DIAGNOSTICS n = ROW_COUNT;
    RETURN n;
END
$$;

-- ---------------------------------------------------------------------------------------
-- Version row.

-- The newest client program version (原版号 of the server's version row), the version of the
-- server's base data (新版号 of that row) and the server clock, to the second. 0 and 0 when
-- the row is missing.
CREATE FUNCTION readvb6sqlversion(OUT vervb6 real, OUT versql real, OUT sqlnow timestamp)
LANGUAGE sql STABLE SECURITY DEFINER
SET search_path = lanvik, public, pg_temp SET statement_timeout = '15s' SET lock_timeout = '3s'
SET TimeZone FROM CURRENT AS $$
    SELECT coalesce((SELECT 原版号 FROM 版本表 WHERE 软件ID = 'QorTiKu100'), 0)::real,
           coalesce((SELECT 新版号 FROM 版本表 WHERE 软件ID = 'QorTiKu100'), 0)::real,
           localtimestamp(0)
$$;

-- Publishes the four main values of the version row (the author's tool): "Zur" of level 9
-- only. 1 written, 0 no such row, -1 refused.
CREATE FUNCTION lanvik_publish_version(session text, p新版说明 text, pSQL数据库 text,
                                       pSql串地址 text, p备注 text) RETURNS integer
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = lanvik, public, pg_temp SET statement_timeout = '15s' SET lock_timeout = '3s'
SET TimeZone FROM CURRENT AS $$
BEGIN
    IF NOT lvk_may(lvk_caller(session), 9, ARRAY['Zur']) THEN
        RETURN -1;
    END IF;
    UPDATE 版本表 SET 新版说明 = coalesce(p新版说明, ''), SQL数据库 = coalesce(pSQL数据库, ''),
                      Sql串地址 = coalesce(pSql串地址, ''), 备注 = coalesce(p备注, '')
     WHERE 软件ID = 'QorTiKu100';
    RETURN CASE WHEN FOUND THEN 1 ELSE 0 END;
END
$$;

-- ---------------------------------------------------------------------------------------
-- Papers and questions.

-- True when the caller may see the paper and read its questions' listing: published papers
-- (信誉度 above 4) for everyone, every paper for its owner and for reviewers (level 7+).
CREATE FUNCTION lvk_paper_visible(caller 用户表, paper 试卷库) RETURNS boolean
LANGUAGE sql STABLE SET search_path = lanvik, public, pg_temp AS $$
    SELECT coalesce(paper.信誉度, 0) > 4 OR lvk_may(caller, 7)
           OR (caller.用户号 IS NOT NULL AND paper.用户号 = caller.用户号)
$$;

-- The download list: at most the caller's page size (level 3..9 → 300..900, else 200) of
-- the papers he may see, either those whose 类别 starts with category (ordered by 排序) or,
-- with own, his own papers. An empty or unknown session lists as level 0.
CREATE FUNCTION lanvik_paper_list(session text, category text, own boolean DEFAULT false)
RETURNS TABLE (排序 integer, 编号 citext, 名称 text, 用户号 citext, 位置 text, 阶段 text,
               类别 text, 难度 citext, 下载数 integer, 知识题数 integer, 判断题数 integer,
               单选题数 integer, 多选题数 integer, 填空题数 integer, 解答题数 integer,
               总题数 integer, 未审题数 integer, 图片题数 integer, 信誉度 smallint,
               虚拟金 smallint, 审核日期 timestamp)
LANGUAGE sql STABLE SECURITY DEFINER
SET search_path = lanvik, public, pg_temp SET statement_timeout = '15s' SET lock_timeout = '3s'
SET TimeZone FROM CURRENT AS $$
    WITH c AS (SELECT * FROM lvk_caller(session))
    SELECT p.排序, p.编号, p.名称, p.用户号, ''::text, s.名称, k.名称, p.难度, p.下载数,
           p.知识题数, p.判断题数, p.单选题数, p.多选题数, p.填空题数, p.解答题数, p.总题数,
           p.未审题数, p.图片题数, p.信誉度, p.虚拟金, p.审核日期
      FROM c, (试卷库 AS p LEFT JOIN 列类别 AS k ON p.类别 = k.编号)
           LEFT JOIN 列阶段 AS s ON p.阶段 = s.编号
     WHERE CASE WHEN own THEN c.用户号 IS NOT NULL AND p.用户号 = c.用户号
                ELSE (p.信誉度 > 4 OR lvk_may(c, 7))
                     AND starts_with(lower(p.类别::text), lower(coalesce(category, ''))) END
     ORDER BY p.排序
     LIMIT (SELECT CASE WHEN coalesce(c.信誉度, 0) BETWEEN 3 AND 9 THEN c.信誉度 * 100 ELSE 200 END
              FROM c)
$$;

-- One paper's record, as the upload and the download read it; no row when there is none.
-- A paper the caller may not see comes back with its key, owner, level and count only (the
-- upload must know that the number is another user's).
CREATE FUNCTION lanvik_paper(session text, paperid text)
RETURNS TABLE (排序 integer, 编号 citext, 名称 text, 用户号 citext, 父关联 citext, 位置 citext,
               阶段 citext, 类别 citext, 性质 citext, 难度 citext, 位关联 text, 备注 text,
               总题数 integer, 知识题数 integer, 判断题数 integer, 单选题数 integer,
               多选题数 integer, 填空题数 integer, 解答题数 integer, 未审题数 integer,
               图片题数 integer, 修改否 integer, 信誉度 smallint, 虚拟金 smallint, 审核员 text,
               审核日期 timestamp)
LANGUAGE sql STABLE SECURITY DEFINER
SET search_path = lanvik, public, pg_temp SET statement_timeout = '15s' SET lock_timeout = '3s'
SET TimeZone FROM CURRENT AS $$
    SELECT p.排序, p.编号, CASE WHEN v THEN p.名称 ELSE '' END, p.用户号,
           CASE WHEN v THEN p.父关联 ELSE '' END, CASE WHEN v THEN p.位置 ELSE '' END,
           CASE WHEN v THEN p.阶段 ELSE '' END, CASE WHEN v THEN p.类别 ELSE '' END,
           CASE WHEN v THEN p.性质 ELSE '' END, CASE WHEN v THEN p.难度 ELSE '' END,
           CASE WHEN v THEN p.位关联 ELSE '' END, CASE WHEN v THEN p.备注 ELSE '' END,
           p.总题数, p.知识题数, p.判断题数, p.单选题数, p.多选题数, p.填空题数, p.解答题数,
           p.未审题数, p.图片题数, p.修改否, p.信誉度, p.虚拟金,
           CASE WHEN v THEN p.审核员 ELSE '' END, p.审核日期
      FROM 试卷库 AS p,
           LATERAL (SELECT lvk_paper_visible(lvk_caller(session), p) AS v) AS visible
     WHERE p.编号 = btrim(coalesce(paperid, ''))::citext
$$;

-- Upload of one paper record. -1 no live session; 0 refused: fewer than 20 questions or a
-- blank 编号; 1 the caller may not write this paper (another owner's, fixed by review, or
-- his paper quota is full); 2 updated; 3 created. Nothing changes unless 2 or 3.
CREATE FUNCTION shangchuan_shijuan(
    session text, sj编号 text, sj名称 text, sj用户号 text, sj父关联 text,
    sj位置 text, sj阶段 text, sj类别 text, sj性质 text, sj难度 text, sj备注 text,
    sj位关联 text, sj总题数 integer, sj知识题数 integer, sj判断题数 integer,
    sj单选题数 integer, sj多选题数 integer, sj填空题数 integer, sj解答题数 integer,
    sj未审题数 integer, sj图片题数 integer, sj修改否 boolean, sj信誉度 integer,
    sj虚拟金 integer, sj上传数 bigint, sj下载数 bigint)
RETURNS integer
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = lanvik, public, pg_temp SET statement_timeout = '15s' SET lock_timeout = '3s'
SET TimeZone FROM CURRENT AS $$
DECLARE
    caller 用户表 := lvk_caller(session);
    paper 试卷库%ROWTYPE;
    paper_key citext := btrim(coalesce(sj编号, ''));
    privileged boolean;
    new_owner citext;
    new_level smallint;
    new_price smallint;
BEGIN
    IF caller.用户号 IS NULL THEN
        RETURN -1;
    END IF;
    IF paper_key = '' OR coalesce(sj总题数, 0) < 20 THEN
        RETURN 0;
    END IF;

    privileged := caller.用户号 IN ('Qor', 'Zur') OR coalesce(caller.信誉度, 0) >= 8;
    new_owner := coalesce(nullif(btrim(coalesce(sj用户号, '')), ''), caller.用户号);
    IF NOT privileged AND new_owner <> caller.用户号 THEN
        RETURN 1;
    END IF;

    SELECT * INTO paper FROM 试卷库 WHERE 编号 = paper_key FOR UPDATE;
    IF FOUND THEN
        IF NOT privileged AND paper.用户号 IS DISTINCT FROM caller.用户号 THEN
            RETURN 1;
        END IF;
        IF coalesce(paper.信誉度, 0) >= 8 AND caller.用户号 <> 'Zur' THEN
            RETURN 1;
        END IF;
    ELSIF NOT privileged
          AND (SELECT count(*) FROM 试卷库 WHERE 用户号 = caller.用户号)
              >= coalesce(caller.信誉度, 0) * 10 THEN
        RETURN 1;
    END IF;

    -- Nobody publishes above his own level, and only level 9 sets prices.
    new_level := least(greatest(coalesce(sj信誉度, 1), 0), coalesce(caller.信誉度, 0), 9);
    IF coalesce(caller.信誉度, 0) >= 9 THEN
        new_price := least(greatest(coalesce(sj虚拟金, 0), 0), 255);
    ELSE
        new_price := coalesce(paper.虚拟金, 0);
    END IF;

    UPDATE 用户表 SET 上传数 = coalesce(上传数, 0) + 1 WHERE 用户号 = caller.用户号;

    IF paper.编号 IS NOT NULL THEN
        UPDATE 试卷库
           SET 名称 = coalesce(sj名称, ''), 用户号 = new_owner, 父关联 = coalesce(sj父关联, ''),
               位置 = coalesce(sj位置, ''), 阶段 = coalesce(sj阶段, ''),
               类别 = coalesce(sj类别, ''), 性质 = coalesce(sj性质, ''),
               难度 = coalesce(sj难度, ''), 备注 = coalesce(sj备注, ''),
               位关联 = coalesce(sj位关联, ''), 总题数 = coalesce(sj总题数, 0),
               知识题数 = coalesce(sj知识题数, 0), 判断题数 = coalesce(sj判断题数, 0),
               单选题数 = coalesce(sj单选题数, 0), 多选题数 = coalesce(sj多选题数, 0),
               填空题数 = coalesce(sj填空题数, 0), 解答题数 = coalesce(sj解答题数, 0),
               未审题数 = coalesce(sj未审题数, 0), 图片题数 = coalesce(sj图片题数, 0),
               修改否 = CASE WHEN coalesce(sj修改否, true) THEN 1 ELSE 0 END,
               信誉度 = new_level, 虚拟金 = new_price, 上传数 = coalesce(上传数, 0) + 1,
               修改日期 = localtimestamp(0)
         WHERE 编号 = paper.编号;
        RETURN 2;
    END IF;

    INSERT INTO 试卷库 (编号, 名称, 用户号, 父关联, 位置, 阶段, 类别, 性质, 难度, 备注, 位关联,
                       总题数, 知识题数, 判断题数, 单选题数, 多选题数, 填空题数, 解答题数,
                       未审题数, 图片题数, 修改否, 信誉度, 虚拟金, 上传数, 下载数,
                       新建日期, 修改日期)
    VALUES (paper_key, coalesce(sj名称, ''), new_owner, coalesce(sj父关联, ''),
            coalesce(sj位置, ''), coalesce(sj阶段, ''), coalesce(sj类别, ''),
            coalesce(sj性质, ''), coalesce(sj难度, ''), coalesce(sj备注, ''),
            coalesce(sj位关联, ''), coalesce(sj总题数, 0), coalesce(sj知识题数, 0),
            coalesce(sj判断题数, 0), coalesce(sj单选题数, 0), coalesce(sj多选题数, 0),
            coalesce(sj填空题数, 0), coalesce(sj解答题数, 0), coalesce(sj未审题数, 0),
            coalesce(sj图片题数, 0), CASE WHEN coalesce(sj修改否, true) THEN 1 ELSE 0 END,
            new_level, new_price, 1, 0, localtimestamp(0), localtimestamp(0));
    RETURN 3;
END
$$;

-- Recounts the nine counters of one paper from its questions (same groups as the local
-- recount). The paper's question count; -1 no such paper.
CREATE FUNCTION lvk_recount(paper_key citext) RETURNS integer
LANGUAGE plpgsql SET search_path = lanvik, public, pg_temp AS $$
DECLARE
    total integer;
BEGIN
    UPDATE 试卷库 AS p
       SET (知识题数, 判断题数, 单选题数, 多选题数, 填空题数, 解答题数, 总题数, 未审题数,
            图片题数) =
           (SELECT count(*) FILTER (WHERE q.性质 = '0'),
                   count(*) FILTER (WHERE q.性质 = '1'),
                   count(*) FILTER (WHERE q.性质 IN ('2', '3', '4', '5', '6', '7')),
                   count(*) FILTER (WHERE q.性质 IN ('8', '9', '10', '11', '12', '13')),
                   count(*) FILTER (WHERE q.性质 = '14'),
                   count(*) FILTER (WHERE q.性质 = '15'),
                   count(*),
                   count(*) FILTER (WHERE q.信誉度 < 5),
                   count(*) FILTER (WHERE q.图片 > ' ' OR q.图片2 > ' ')
              FROM 总题库 AS q
             WHERE q.试卷号 = p.编号)
     WHERE p.编号 = paper_key
    RETURNING p.总题数 INTO total;
    RETURN coalesce(total, -1);
END
$$;

-- Recount on request: the paper's owner or a reviewer (level 7+). The count; -1 no such
-- paper; -2 refused (also without a live session).
CREATE FUNCTION tongji_shijuan(session text, sjid text) RETURNS integer
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = lanvik, public, pg_temp SET statement_timeout = '15s' SET lock_timeout = '3s'
SET TimeZone FROM CURRENT AS $$
DECLARE
    caller 用户表 := lvk_caller(session);
    paper 试卷库%ROWTYPE;
BEGIN
    SELECT * INTO paper FROM 试卷库 WHERE 编号 = btrim(coalesce(sjid, ''))::citext;
    IF NOT FOUND THEN
        RETURN -1;
    END IF;
    IF NOT (lvk_may(caller, 7) OR (caller.用户号 IS NOT NULL AND paper.用户号 = caller.用户号)) THEN
        RETURN -2;
    END IF;
    RETURN lvk_recount(paper.编号);
END
$$;

-- Books a download: charges the price from the caller's 虚拟金 (1 for a re-download,
-- xzcs <> 0; nothing for a free paper or the owner's own), counts it on the paper and the
-- user and records that the caller may read the paper's questions. The amount charged.
-- Refusals are errors: 28P01 no live session, P0002 no such paper, 42501 not published and
-- the caller neither its owner nor a reviewer (level 7+), LV001 not enough 虚拟金.
CREATE FUNCTION xiazai_shijuan(session text, sjid text, xzcs integer) RETURNS integer
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = lanvik, public, pg_temp SET statement_timeout = '15s' SET lock_timeout = '3s'
SET TimeZone FROM CURRENT AS $$
DECLARE
    caller 用户表;
    paper 试卷库%ROWTYPE;
    cost integer;
BEGIN
    SELECT u.* INTO caller FROM 用户表 AS u WHERE u.用户号 = (lvk_caller(session)).用户号 FOR UPDATE;
    IF caller.用户号 IS NULL THEN
        RAISE EXCEPTION 'xiazai_shijuan: no session' USING ERRCODE = 'invalid_password';
    END IF;
    SELECT * INTO paper FROM 试卷库 WHERE 编号 = btrim(coalesce(sjid, ''))::citext FOR UPDATE;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'xiazai_shijuan: no such paper' USING ERRCODE = 'no_data_found';
    END IF;
    IF NOT lvk_paper_visible(caller, paper) THEN
        RAISE EXCEPTION 'xiazai_shijuan: the paper is not published'
            USING ERRCODE = 'insufficient_privilege';
    END IF;

    cost := CASE
                WHEN coalesce(paper.虚拟金, 0) <= 0 OR paper.用户号 = caller.用户号 THEN 0
                WHEN coalesce(xzcs, 0) <> 0 THEN 1
                ELSE paper.虚拟金
            END;
    IF coalesce(caller.虚拟金, 0) < cost THEN
        RAISE EXCEPTION 'xiazai_shijuan: % 虚拟金 needed, % held', cost, coalesce(caller.虚拟金, 0)
            USING ERRCODE = 'LV001';
    END IF;

    UPDATE 用户表 SET 虚拟金 = coalesce(虚拟金, 0) - cost, 下载数 = coalesce(下载数, 0) + 1
     WHERE 用户号 = caller.用户号;
    UPDATE 试卷库 SET 下载数 = coalesce(下载数, 0) + 1 WHERE 编号 = paper.编号;
    INSERT INTO lanvik_downloads (用户号, 编号) VALUES (caller.用户号, paper.编号)
    ON CONFLICT (用户号, 编号) DO UPDATE SET booked = now();
    RETURN cost;
END
$$;

-- The questions of a paper for the download, pictures included, when the caller may read
-- them: its owner, a reviewer (level 7+), or anybody for a published paper that is free or
-- whose download he booked (xiazai_shijuan). Otherwise error 42501.
CREATE FUNCTION lanvik_paper_questions(session text, sjid text)
RETURNS TABLE (用户号 citext, 表情号 integer, 信誉度 smallint, 发表日期 timestamp,
               修改日期 timestamp, 位置 citext, 阶段 citext, 类别 citext, 性质 citext,
               难度 citext, 排序 integer, 发表号 citext, 试卷号 citext, 近关联 text, 问题 text,
               问TXT text, 图片 text, 位图 bytea, 选A text, 选B text, 选C text, 选D text,
               选E text, 答案 text, 图片2 text, 位图2 bytea, 解答 text, 答题秒数 integer,
               修改数 integer, 答题数 integer, 答对数 integer, 得分数 real, 上传数 integer,
               下载数 integer, 评价数 integer, 评价分 double precision, 报错人 text,
               报错信息 text, 审核员 text, 审核日期 timestamp, 评金员 text,
               虚拟金 double precision)
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = lanvik, public, pg_temp SET statement_timeout = '15s' SET lock_timeout = '3s'
SET TimeZone FROM CURRENT AS $$
DECLARE
    caller 用户表 := lvk_caller(session);
    paper 试卷库%ROWTYPE;
BEGIN
    SELECT * INTO paper FROM 试卷库 AS p WHERE p.编号 = btrim(coalesce(sjid, ''))::citext;
    IF NOT FOUND OR NOT (
           lvk_may(caller, 7)
           OR (caller.用户号 IS NOT NULL AND paper.用户号 = caller.用户号)
           OR (coalesce(paper.信誉度, 0) > 4
               AND (coalesce(paper.虚拟金, 0) <= 0
                    OR EXISTS (SELECT 1 FROM lanvik_downloads AS d
                                WHERE d.用户号 = caller.用户号 AND d.编号 = paper.编号)))) THEN
        RAISE EXCEPTION 'lanvik_paper_questions: not readable' USING ERRCODE = 'insufficient_privilege';
    END IF;
    RETURN QUERY
        SELECT q.用户号, q.表情号, q.信誉度, q.发表日期, q.修改日期, q.位置, q.阶段, q.类别,
               q.性质, q.难度, q.排序, q.发表号, q.试卷号, q.近关联, q.问题, q.问TXT, q.图片,
               q.位图, q.选A, q.选B, q.选C, q.选D, q.选E, q.答案, q.图片2, q.位图2, q.解答,
               q.答题秒数, q.修改数, q.答题数, q.答对数, q.得分数, q.上传数, q.下载数, q.评价数,
               q.评价分, q.报错人, q.报错信息, q.审核员, q.审核日期, q.评金员, q.虚拟金
          FROM 总题库 AS q
         WHERE q.试卷号 = paper.编号
         ORDER BY q.排序, q.发表号;
END
$$;

-- True when the caller may replace the questions of this paper: he may write its record
-- (owner, or "Qor"/"Zur"/level 8), and a paper fixed by review (信誉度 8+) only "Zur".
CREATE FUNCTION lvk_may_write_paper(caller 用户表, paper 试卷库) RETURNS boolean
LANGUAGE sql STABLE SET search_path = lanvik, public, pg_temp AS $$
    SELECT caller.用户号 IS NOT NULL AND paper.编号 IS NOT NULL
           AND (paper.用户号 = caller.用户号 OR caller.用户号 IN ('Qor', 'Zur')
                OR coalesce(caller.信誉度, 0) >= 8)
           AND (coalesce(paper.信誉度, 0) < 8 OR caller.用户号 = 'Zur')
$$;

-- The reservation rule: 1 the number is the caller's for this paper now (free, or already a
-- question of that same paper); 0 taken by another paper or reserved by another user in the
-- last day.
CREATE FUNCTION lvk_reserve_number(caller 用户表, paper_key citext, id citext) RETURNS integer
LANGUAGE plpgsql SET search_path = lanvik, public, pg_temp AS $$
DECLARE
    holder record;
BEGIN
    IF EXISTS (SELECT 1 FROM 总题库 WHERE 发表号 = id AND 试卷号 IS DISTINCT FROM paper_key) THEN
        RETURN 0;
    END IF;
    SELECT * INTO holder FROM lanvik_question_numbers WHERE 发表号 = id FOR UPDATE;
    IF FOUND AND holder.用户号 <> caller.用户号 AND holder.reserved > now() - interval '1 day' THEN
        RETURN 0;
    END IF;
    INSERT INTO lanvik_question_numbers (发表号, 用户号, 试卷号) VALUES (id, caller.用户号, paper_key)
    ON CONFLICT (发表号) DO UPDATE SET 用户号 = EXCLUDED.用户号, 试卷号 = EXCLUDED.试卷号,
                                      reserved = now();
    RETURN 1;
END
$$;

-- Reserves a question number for a paper before its question is uploaded. 1 reserved (free,
-- or already a question of that same paper); 0 taken by another paper or reserved by
-- another user in the last day; -1 no live session or a blank number.
CREATE FUNCTION lanvik_reserve_question(session text, sjid text, questionid text)
RETURNS integer
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = lanvik, public, pg_temp SET statement_timeout = '15s' SET lock_timeout = '3s'
SET TimeZone FROM CURRENT AS $$
DECLARE
    caller 用户表 := lvk_caller(session);
    paper_key citext := btrim(coalesce(sjid, ''));
    id citext := btrim(coalesce(questionid, ''));
BEGIN
    IF caller.用户号 IS NULL OR id = '' OR paper_key = '' THEN
        RETURN -1;
    END IF;
    RETURN lvk_reserve_number(caller, paper_key, id);
END
$$;

-- Starts the upload of a paper's questions (its record must be on the server already,
-- shangchuan_shijuan). The upload id; '' refused.
CREATE FUNCTION lanvik_upload_begin(session text, sjid text) RETURNS text
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = lanvik, public, pg_temp SET statement_timeout = '15s' SET lock_timeout = '3s'
SET TimeZone FROM CURRENT AS $$
DECLARE
    caller 用户表 := lvk_caller(session);
    paper 试卷库%ROWTYPE;
    id uuid := gen_random_uuid();
BEGIN
    SELECT * INTO paper FROM 试卷库 WHERE 编号 = btrim(coalesce(sjid, ''))::citext;
    IF NOT lvk_may_write_paper(caller, paper) THEN
        RETURN '';
    END IF;
    DELETE FROM lanvik_uploads WHERE started < now() - interval '1 day';
    INSERT INTO lanvik_uploads (upload_id, 用户号, 试卷号) VALUES (id, caller.用户号, paper.编号);
    RETURN id::text;
END
$$;

-- The caller's upload of that id; a row of NULLs when there is none.
CREATE FUNCTION lvk_caller_upload(caller 用户表, uploadid text) RETURNS lanvik_uploads
LANGUAGE sql STABLE SET search_path = lanvik, public, pg_temp AS $$
    SELECT u.* FROM lanvik_uploads AS u
     WHERE u.upload_id = CASE WHEN uploadid ~ '^[0-9a-fA-F-]{36}$' THEN uploadid::uuid END
       AND u.用户号 = caller.用户号
$$;

-- The staging rule for one question of an upload. 1 a new question on the server, 0 it
-- replaces one of the paper's questions, -1 the number belongs to another paper or is
-- reserved by another user. 信誉度 is taken as sent when 4 or more and raised by 4 when lower
-- (as the upload does), never above the uploader's own level.
CREATE FUNCTION lvk_stage_question(
    caller 用户表, upload lanvik_uploads, id citext, q用户号 text, q表情号 integer,
    q信誉度 integer, q发表日期 timestamp, q修改日期 timestamp, q位置 text, q阶段 text, q类别 text,
    q性质 text, q难度 text, q排序 integer, q近关联 text, q问题 text, q问TXT text, q图片 text,
    q位图 bytea, q选A text, q选B text, q选C text, q选D text, q选E text, q答案 text, q图片2 text,
    q位图2 bytea, q解答 text, q答题秒数 integer, q修改数 integer, q答题数 integer,
    q答对数 integer, q得分数 real)
RETURNS integer
LANGUAGE plpgsql SET search_path = lanvik, public, pg_temp AS $$
DECLARE
    existing 总题库%ROWTYPE;
    item 总题库%ROWTYPE;
    level integer := coalesce(q信誉度, 0);
BEGIN
    SELECT * INTO existing FROM 总题库 WHERE 发表号 = id;
    IF FOUND AND existing.试卷号 IS DISTINCT FROM upload.试卷号 THEN
        RETURN -1;
    END IF;
    IF EXISTS (SELECT 1 FROM lanvik_question_numbers AS r
                WHERE r.发表号 = id AND r.用户号 <> caller.用户号
                  AND r.reserved > now() - interval '1 day') THEN
        RETURN -1;
    END IF;
    IF level < 4 THEN
        level := level + 4;
    END IF;
    item := existing;
    item.发表号 := id;
    item.试卷号 := upload.试卷号;
    item.用户号 := coalesce(q用户号, '');
    item.表情号 := coalesce(q表情号, 100);
    item.信誉度 := least(level, coalesce(caller.信誉度, 0), 9);
    item.发表日期 := coalesce(q发表日期, '2010-01-01');
    item.修改日期 := coalesce(q修改日期, '2010-01-01');
    item.位置 := coalesce(q位置, '');
    item.阶段 := coalesce(q阶段, '');
    item.类别 := coalesce(q类别, '');
    item.性质 := coalesce(q性质, '');
    item.难度 := coalesce(q难度, '');
    item.排序 := coalesce(q排序, 0);
    item.近关联 := coalesce(q近关联, '');
    item.问题 := coalesce(q问题, '');
    item.问TXT := coalesce(q问TXT, '');
    item.图片 := coalesce(q图片, '');
    item.位图 := q位图;
    item.选A := coalesce(q选A, '');
    item.选B := coalesce(q选B, '');
    item.选C := coalesce(q选C, '');
    item.选D := coalesce(q选D, '');
    item.选E := coalesce(q选E, '');
    item.答案 := coalesce(q答案, '');
    item.图片2 := coalesce(q图片2, '');
    item.位图2 := q位图2;
    item.解答 := coalesce(q解答, '');
    item.答题秒数 := coalesce(q答题秒数, 60);
    item.修改数 := coalesce(q修改数, 0);
    item.答题数 := coalesce(q答题数, 0);
    item.答对数 := coalesce(q答对数, 0);
    item.得分数 := coalesce(q得分数, 1);
    item.上传数 := coalesce(existing.上传数, 0) + 1;
    item.下载数 := coalesce(existing.下载数, 0);
    INSERT INTO lanvik_upload_items (upload_id, 发表号, item) VALUES (upload.upload_id, id, item)
    ON CONFLICT (upload_id, 发表号) DO UPDATE SET item = EXCLUDED.item;
    RETURN CASE WHEN existing.发表号 IS NULL THEN 1 ELSE 0 END;
END
$$;

-- Stages one question of an upload. 1 a new question on the server, 0 it replaces one of
-- the paper's questions, -1 refused: no such upload of the caller, or the number belongs to
-- another paper or is reserved by another user (lvk_stage_question).
CREATE FUNCTION lanvik_upload_question(
    session text, uploadid text, q发表号 text, q用户号 text, q表情号 integer, q信誉度 integer,
    q发表日期 timestamp, q修改日期 timestamp, q位置 text, q阶段 text, q类别 text, q性质 text,
    q难度 text, q排序 integer, q近关联 text, q问题 text, q问TXT text, q图片 text, q位图 bytea,
    q选A text, q选B text, q选C text, q选D text, q选E text, q答案 text, q图片2 text,
    q位图2 bytea, q解答 text, q答题秒数 integer, q修改数 integer, q答题数 integer,
    q答对数 integer, q得分数 real)
RETURNS integer
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = lanvik, public, pg_temp SET statement_timeout = '15s' SET lock_timeout = '3s'
SET TimeZone FROM CURRENT AS $$
DECLARE
    caller 用户表 := lvk_caller(session);
    upload lanvik_uploads := lvk_caller_upload(caller, uploadid);
    id citext := btrim(coalesce(q发表号, ''));
BEGIN
    IF upload.upload_id IS NULL OR id = '' THEN
        RETURN -1;
    END IF;
    RETURN lvk_stage_question(caller, upload, id, q用户号, q表情号, q信誉度, q发表日期, q修改日期,
                              q位置, q阶段, q类别, q性质, q难度, q排序, q近关联, q问题, q问TXT,
                              q图片, q位图, q选A, q选B, q选C, q选D, q选E, q答案, q图片2, q位图2,
                              q解答, q答题秒数, q修改数, q答题数, q答对数, q得分数);
END
$$;

-- Reserves and stages a batch of an upload's questions in one call: element i of every
-- array belongs to question i, in lanvik_upload_question's order. One row per question,
-- 序号 1..n: 结果 1 new on the server, 0 replaces one of the paper's, -2 the number is taken
-- (another paper's, or reserved by another user within a day: the question was neither
-- reserved nor staged, the client renumbers it), -1 refused (a blank number; every question
-- when the upload is not the caller's). The reservation and staging rules are those of
-- lanvik_reserve_question and lanvik_upload_question. Errors: 28P01 no live session, 22023
-- arrays of different lengths.
CREATE FUNCTION lanvik_upload_questions(
    session text, uploadid text, q发表号 text[], q用户号 text[], q表情号 integer[],
    q信誉度 integer[], q发表日期 timestamp[], q修改日期 timestamp[], q位置 text[], q阶段 text[],
    q类别 text[], q性质 text[], q难度 text[], q排序 integer[], q近关联 text[], q问题 text[],
    q问TXT text[], q图片 text[], q位图 bytea[], q选A text[], q选B text[], q选C text[],
    q选D text[], q选E text[], q答案 text[], q图片2 text[], q位图2 bytea[], q解答 text[],
    q答题秒数 integer[], q修改数 integer[], q答题数 integer[], q答对数 integer[],
    q得分数 real[])
RETURNS TABLE (序号 integer, 发表号 text, 结果 integer)
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = lanvik, public, pg_temp SET statement_timeout = '15s' SET lock_timeout = '3s'
SET TimeZone FROM CURRENT AS $$
DECLARE
    caller 用户表 := lvk_caller(session);
    upload lanvik_uploads := lvk_caller_upload(caller, uploadid);
    n integer := coalesce(cardinality(q发表号), 0);
    id citext;
BEGIN
    IF caller.用户号 IS NULL THEN
        RAISE EXCEPTION 'lanvik_upload_questions: no session' USING ERRCODE = 'invalid_password';
    END IF;
    IF EXISTS (SELECT 1 FROM unnest(ARRAY[
                   cardinality(q用户号), cardinality(q表情号), cardinality(q信誉度),
                   cardinality(q发表日期), cardinality(q修改日期), cardinality(q位置),
                   cardinality(q阶段), cardinality(q类别), cardinality(q性质), cardinality(q难度),
                   cardinality(q排序), cardinality(q近关联), cardinality(q问题),
                   cardinality(q问TXT), cardinality(q图片), cardinality(q位图), cardinality(q选A),
                   cardinality(q选B), cardinality(q选C), cardinality(q选D), cardinality(q选E),
                   cardinality(q答案), cardinality(q图片2), cardinality(q位图2),
                   cardinality(q解答), cardinality(q答题秒数), cardinality(q修改数),
                   cardinality(q答题数), cardinality(q答对数), cardinality(q得分数)]) AS c
                WHERE coalesce(c, 0) <> n) THEN
        RAISE EXCEPTION 'lanvik_upload_questions: arrays of different lengths'
            USING ERRCODE = 'invalid_parameter_value';
    END IF;
    FOR i IN 1..n LOOP
        序号 := i;
        发表号 := q发表号[i];
        id := btrim(coalesce(q发表号[i], ''));
        IF upload.upload_id IS NULL OR id = '' THEN
            结果 := -1;
        ELSIF lvk_reserve_number(caller, upload.试卷号, id) = 0 THEN
            结果 := -2;
        ELSE
            结果 := lvk_stage_question(caller, upload, id, q用户号[i], q表情号[i], q信誉度[i],
                                       q发表日期[i], q修改日期[i], q位置[i], q阶段[i], q类别[i],
                                       q性质[i], q难度[i], q排序[i], q近关联[i], q问题[i],
                                       q问TXT[i], q图片[i], q位图[i], q选A[i], q选B[i], q选C[i],
                                       q选D[i], q选E[i], q答案[i], q图片2[i], q位图2[i],
                                       q解答[i], q答题秒数[i], q修改数[i], q答题数[i],
                                       q答对数[i], q得分数[i]);
        END IF;
        RETURN NEXT;
    END LOOP;
END
$$;

-- Ends an upload: in one transaction the paper's server questions are replaced by the staged
-- ones and the paper recounted. The paper's question count; -1 no such upload of the
-- caller, or he may no longer write the paper.
CREATE FUNCTION lanvik_upload_finish(session text, uploadid text) RETURNS integer
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = lanvik, public, pg_temp SET statement_timeout = '15s' SET lock_timeout = '3s'
SET TimeZone FROM CURRENT AS $$
DECLARE
    caller 用户表 := lvk_caller(session);
    upload lanvik_uploads%ROWTYPE;
    paper 试卷库%ROWTYPE;
BEGIN
    SELECT u.* INTO upload FROM lanvik_uploads AS u
     WHERE u.upload_id = CASE WHEN uploadid ~ '^[0-9a-fA-F-]{36}$' THEN uploadid::uuid END
       AND u.用户号 = caller.用户号
       FOR UPDATE;
    IF NOT FOUND THEN
        RETURN -1;
    END IF;
    SELECT * INTO paper FROM 试卷库 WHERE 编号 = upload.试卷号 FOR UPDATE;
    IF NOT lvk_may_write_paper(caller, paper) THEN
        RETURN -1;
    END IF;
    DELETE FROM 总题库 WHERE 试卷号 = paper.编号;
    -- A number taken by another paper meanwhile loses its question rather than the upload.
    INSERT INTO 总题库
    SELECT (i.item).* FROM lanvik_upload_items AS i WHERE i.upload_id = upload.upload_id
    ON CONFLICT (发表号) DO NOTHING;
    DELETE FROM lanvik_question_numbers AS r
     USING lanvik_upload_items AS i
     WHERE i.upload_id = upload.upload_id AND r.发表号 = i.发表号;
    DELETE FROM lanvik_uploads WHERE upload_id = upload.upload_id;
    RETURN lvk_recount(paper.编号);
END
$$;

-- Drops a staged upload. 1 dropped, 0 none of the caller's.
CREATE FUNCTION lanvik_upload_cancel(session text, uploadid text) RETURNS integer
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = lanvik, public, pg_temp SET statement_timeout = '15s' SET lock_timeout = '3s'
SET TimeZone FROM CURRENT AS $$
BEGIN
    DELETE FROM lanvik_uploads
     WHERE upload_id = CASE WHEN uploadid ~ '^[0-9a-fA-F-]{36}$' THEN uploadid::uuid END
       AND 用户号 = (lvk_caller(session)).用户号;
    RETURN CASE WHEN FOUND THEN 1 ELSE 0 END;
END
$$;

-- Review (level 7+): questions and paper get 信誉度 7, today and the reviewer; the paper is
-- recounted. The count; -1 refused; -2 no such paper.
CREATE FUNCTION lanvik_review_paper(session text, sjid text) RETURNS integer
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = lanvik, public, pg_temp SET statement_timeout = '15s' SET lock_timeout = '3s'
SET TimeZone FROM CURRENT AS $$
DECLARE
    caller 用户表 := lvk_caller(session);
    key citext := btrim(coalesce(sjid, ''));
BEGIN
    IF NOT lvk_may(caller, 7) THEN
        RETURN -1;
    END IF;
    UPDATE 试卷库 SET 未审题数 = 0, 信誉度 = 7, 审核日期 = current_date, 审核员 = caller.用户号
     WHERE 编号 = key;
    IF NOT FOUND THEN
        RETURN -2;
    END IF;
    UPDATE 总题库 SET 信誉度 = 7, 审核日期 = current_date, 审核员 = caller.用户号 WHERE 试卷号 = key;
    RETURN lvk_recount(key);
END
$$;

-- Reverse review (level 7+): the paper gets 信誉度 4; its questions keep theirs. 1 done,
-- 0 no such paper, -1 refused.
CREATE FUNCTION lanvik_unreview_paper(session text, sjid text) RETURNS integer
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = lanvik, public, pg_temp SET statement_timeout = '15s' SET lock_timeout = '3s'
SET TimeZone FROM CURRENT AS $$
DECLARE
    caller 用户表 := lvk_caller(session);
BEGIN
    IF NOT lvk_may(caller, 7) THEN
        RETURN -1;
    END IF;
    UPDATE 试卷库 SET 未审题数 = 0, 信誉度 = 4, 审核日期 = current_date, 审核员 = caller.用户号
     WHERE 编号 = btrim(coalesce(sjid, ''))::citext;
    RETURN CASE WHEN FOUND THEN 1 ELSE 0 END;
END
$$;

-- Sets a paper's and its questions' 信誉度 (level 8+), limited to 0..9 and to the caller's
-- own level. 1 done, 0 no such paper, -1 refused.
CREATE FUNCTION lanvik_set_paper_level(session text, sjid text, level integer) RETURNS integer
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = lanvik, public, pg_temp SET statement_timeout = '15s' SET lock_timeout = '3s'
SET TimeZone FROM CURRENT AS $$
DECLARE
    caller 用户表 := lvk_caller(session);
    key citext := btrim(coalesce(sjid, ''));
    n smallint;
BEGIN
    IF NOT lvk_may(caller, 8) THEN
        RETURN -1;
    END IF;
    n := least(greatest(coalesce(level, 0), 0), 9, caller.信誉度);
    UPDATE 试卷库 SET 信誉度 = n, 审核日期 = localtimestamp(0), 审核员 = caller.用户号
     WHERE 编号 = key;
    IF NOT FOUND THEN
        RETURN 0;
    END IF;
    UPDATE 总题库 SET 信誉度 = n, 审核日期 = localtimestamp(0), 审核员 = caller.用户号
     WHERE 试卷号 = key;
    RETURN 1;
END
$$;

-- Prices a paper (level 9): 虚拟金 = price limited to 0..9, 信誉度 9, 未审题数 0. 1 done,
-- 0 no such paper, -1 refused.
CREATE FUNCTION lanvik_set_paper_price(session text, sjid text, price integer) RETURNS integer
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = lanvik, public, pg_temp SET statement_timeout = '15s' SET lock_timeout = '3s'
SET TimeZone FROM CURRENT AS $$
BEGIN
    IF NOT lvk_may(lvk_caller(session), 9) THEN
        RETURN -1;
    END IF;
    UPDATE 试卷库 SET 未审题数 = 0, 信誉度 = 9, 虚拟金 = least(greatest(coalesce(price, 0), 0), 9)
     WHERE 编号 = btrim(coalesce(sjid, ''))::citext;
    RETURN CASE WHEN FOUND THEN 1 ELSE 0 END;
END
$$;

-- Deletes a paper with its questions (level 9). The questions deleted; -1 refused; -2 no
-- such paper.
CREATE FUNCTION lanvik_delete_paper(session text, sjid text) RETURNS integer
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = lanvik, public, pg_temp SET statement_timeout = '15s' SET lock_timeout = '3s'
SET TimeZone FROM CURRENT AS $$
DECLARE
    key citext := btrim(coalesce(sjid, ''));
    n integer;
BEGIN
    IF NOT lvk_may(lvk_caller(session), 9) THEN
        RETURN -1;
    END IF;
    DELETE FROM 试卷库 WHERE 编号 = key;
    IF NOT FOUND THEN
        RETURN -2;
    END IF;
    DELETE FROM 总题库 WHERE 试卷号 = key;
    GET DIAGNOSTICS n = ROW_COUNT;
    RETURN n;
END
$$;

-- ---------------------------------------------------------------------------------------
-- The author's SQL console: one statement, run as lanvik_console (every data table, no
-- password hash, no session data), for "Zur" of level 9 proven by his session.

CREATE FUNCTION lvk_console_run(statement text, OUT affected bigint, OUT value text)
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = lanvik, public, pg_temp SET statement_timeout = '60s' SET lock_timeout = '5s'
AS $$
DECLARE
    first_row json;
BEGIN
    IF statement ~* '^\s*(select|with|values|table)\M' THEN
        EXECUTE 'SELECT row_to_json(q) FROM (' || statement || ') AS q LIMIT 1' INTO first_row;
        EXECUTE 'SELECT count(*) FROM (' || statement || ') AS q' INTO affected;
        SELECT j.value INTO value FROM json_each_text(first_row) AS j LIMIT 1;
    ELSE
        EXECUTE statement;
        GET DIAGNOSTICS affected = ROW_COUNT;
    END IF;
END
$$;

-- Runs one statement of the console. affected: the rows a query returns or a command
-- changed; value: the first column of a query's first row as text. Refused (no live session
-- of "Zur" with level 9): error 42501. A statement error is passed on.
CREATE FUNCTION lanvik_console(session text, statement text)
RETURNS TABLE (affected bigint, value text)
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = lanvik, public, pg_temp SET statement_timeout = '15s' SET lock_timeout = '3s'
SET TimeZone FROM CURRENT AS $$
BEGIN
    IF NOT lvk_may(lvk_caller(session), 9, ARRAY['Zur']) THEN
        RAISE EXCEPTION 'lanvik_console: refused' USING ERRCODE = 'insufficient_privilege';
    END IF;
    RETURN QUERY SELECT r.affected, r.value FROM lvk_console_run(statement) AS r;
END
$$;

-- ---------------------------------------------------------------------------------------
-- Networked exams: conditions, categories, examinees, exam sets, the exam session.

-- A category condition is one boolean expression over 总题库: no statement separator, no
-- comment, at most 4000 characters.
CREATE FUNCTION lvk_condition_ok(cond text) RETURNS boolean
LANGUAGE sql IMMUTABLE AS $$
    SELECT cond IS NOT NULL AND btrim(cond) <> '' AND char_length(cond) <= 4000
           AND strpos(cond, ';') = 0 AND strpos(cond, '--') = 0 AND strpos(cond, '/*') = 0
$$;

-- The two functions that run a condition. They belong to lanvik_condition, which may read
-- 总题库 and nothing else, and run read-only: a condition can neither write nor read another
-- table, whatever it holds.
CREATE FUNCTION lvk_condition_count(cond text) RETURNS bigint
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = lanvik, public, pg_temp SET transaction_read_only = on
SET statement_timeout = '15s' SET lock_timeout = '3s' AS $$
DECLARE
    n bigint;
BEGIN
    EXECUTE 'SELECT count(*) FROM lanvik.总题库 WHERE (' || cond || ')' INTO n;
    RETURN n;
END
$$;

-- The questions of some types that the condition selects, in no order: the pool that the
-- sets of a whole category are drawn from, so that the condition runs once per type group,
-- not once per examinee.
CREATE FUNCTION lvk_condition_ids(cond text, types citext[]) RETURNS citext[]
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = lanvik, public, pg_temp SET transaction_read_only = on
SET statement_timeout = '15s' SET lock_timeout = '3s' AS $$
DECLARE
    ids citext[];
BEGIN
    EXECUTE 'SELECT coalesce(array_agg(发表号), ''{}'') FROM lanvik.总题库 WHERE (' || cond
            || ') AND 性质 = ANY ($1)'
        INTO ids USING types;
    RETURN ids;
END
$$;

-- MultiChoiceScore: the partial score of a multiple-choice answer. Every given letter must be
-- one of the correct ones; each is worth per_option, at most full.
CREATE FUNCTION lvk_multi_choice_score(correct text, given text, full_points real, per_option real)
RETURNS real
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    c text := btrim(coalesce(correct, ''));
    g text := btrim(coalesce(given, ''));
    f real := CASE WHEN coalesce(full_points, 0) <= 0 THEN 2.0 ELSE full_points END;
    n integer := 0;
    ch text;
BEGIN
    IF c = g THEN
        RETURN f;
    END IF;
    IF coalesce(per_option, 0) <= 0 OR char_length(g) NOT BETWEEN 1 AND 5 THEN
        RETURN 0;
    END IF;
    FOREACH ch IN ARRAY regexp_split_to_array(g, '') LOOP
        IF strpos(c, ch) = 0 THEN
            RETURN 0;
        END IF;
        n := n + 1;
    END LOOP;
    RETURN round(least(n * per_option, f)::numeric, 3)::real;
END
$$;

-- The score of one answer: the item's points when it equals the correct answer exactly,
-- the partial rule for multiple-choice types 8..13, else 0.
CREATE FUNCTION lvk_score(type_code text, correct text, given text, points real, half real)
RETURNS real
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN coalesce(given, '') = coalesce(correct, '') THEN coalesce(points, 0)
                WHEN lanvik.abs(type_code) BETWEEN 8 AND 13
                    THEN lanvik.lvk_multi_choice_score(correct, given, points, half)
                ELSE 0 END::real
$$;

-- Category administrators ("Qor"/"Zur" of level 8+) and examinee administrators (also "Gly").
CREATE FUNCTION lvk_category_admin(session text) RETURNS boolean
LANGUAGE sql STABLE SET search_path = lanvik, public, pg_temp AS $$
    SELECT lvk_may(lvk_caller(session), 8, ARRAY['Qor', 'Zur'])
$$;

CREATE FUNCTION lvk_examinee_admin(session text) RETURNS boolean
LANGUAGE sql STABLE SET search_path = lanvik, public, pg_temp AS $$
    SELECT lvk_may(lvk_caller(session), 8, ARRAY['Qor', 'Zur', 'Gly'])
$$;

-- A random examinee password: six digits, 100000..999999, from the cryptographic source.
CREATE FUNCTION lvk_examinee_password() RETURNS text
LANGUAGE sql VOLATILE SET search_path = lanvik, public, pg_temp AS $$
    SELECT (100000 + ('x' || encode(gen_random_bytes(4), 'hex'))::bit(32)::bigint % 900000)::text
$$;

-- The category's scheduled window is open now: 开考时间 passed (or none), 结考时间 not yet
-- reached (or none). Server local time, as the calling API function sets it.
CREATE FUNCTION lvk_window_open(category 考类表) RETURNS boolean
LANGUAGE sql STABLE AS $$
    SELECT (category.开考时间 IS NULL OR category.开考时间 <= localtimestamp)
       AND (category.结考时间 IS NULL OR localtimestamp < category.结考时间)
$$;

-- The category's 结考时间 has come.
CREATE FUNCTION lvk_window_closed(category 考类表) RETURNS boolean
LANGUAGE sql STABLE AS $$
    SELECT category.结考时间 IS NOT NULL AND category.结考时间 <= localtimestamp
$$;

-- Ends one examinee's exam as his submission does: the time counted, 考毕否 1, collated
-- with the answers received. Nothing for a finished examinee. True when it ended one.
CREATE FUNCTION lvk_end_exam(category citext, examinee citext) RETURNS boolean
LANGUAGE plpgsql VOLATILE SET search_path = lanvik, public, pg_temp AS $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM 考生表 AS e WHERE e.考类 = category AND e.考试人 = examinee
                                             AND coalesce(e.考毕否, 0) = 0) THEN
        RETURN false;
    END IF;
    PERFORM lvk_exam_tick(category, examinee, false);
    UPDATE 考生表 AS e SET 考毕否 = 1, 心跳时间 = NULL
     WHERE e.考类 = category AND e.考试人 = examinee;
    PERFORM lvk_collate(category, examinee);
    RETURN true;
END
$$;

-- Ends the open exams (started: 登录次数 > 0, not submitted) of every category whose
-- 结考时间 has come, or of that one category. The number of examinees ended. The owner's
-- cron job calls it without a category: `SELECT lanvik.lvk_end_closed_exams()`.
CREATE FUNCTION lvk_end_closed_exams(only_category citext DEFAULT NULL) RETURNS integer
LANGUAGE plpgsql VOLATILE SET search_path = lanvik, public, pg_temp
SET statement_timeout = '60s' SET lock_timeout = '3s' SET TimeZone FROM CURRENT AS $$
DECLARE
    r record;
    ended integer := 0;
BEGIN
    FOR r IN SELECT DISTINCT e.考类, e.考试人
               FROM 考生表 AS e JOIN 考类表 AS k ON k.考类 = e.考类
              WHERE lvk_window_closed(k) AND coalesce(e.考毕否, 0) = 0
                AND coalesce(e.登录次数, 0) > 0
                AND (only_category IS NULL OR k.考类 = only_category)
              ORDER BY 1, 2 LOOP
        IF lvk_end_exam(r.考类, r.考试人) THEN
            ended := ended + 1;
        END IF;
    END LOOP;
    RETURN ended;
END
$$;

-- ---------------------------------------------------------------------------------------
-- Before the examinee's password: what anyone may read.

-- The categories offered for login: 有效日 after today, newest name first.
CREATE FUNCTION lanvik_exam_categories() RETURNS TABLE (考类 citext)
LANGUAGE sql STABLE SECURITY DEFINER
SET search_path = lanvik, public, pg_temp SET statement_timeout = '15s' SET lock_timeout = '3s'
SET TimeZone FROM CURRENT AS $$
    SELECT k.考类 FROM 考类表 AS k
     WHERE k.考类 > ' ' AND k.有效日 > current_date AND lvk_window_open(k)
     ORDER BY k.考类 DESC
$$;

-- The examinee ids of a category whose set is still valid, in order.
CREATE FUNCTION lanvik_exam_examinees(kaolei text) RETURNS TABLE (考试人 citext)
LANGUAGE sql STABLE SECURITY DEFINER
SET search_path = lanvik, public, pg_temp SET statement_timeout = '15s' SET lock_timeout = '3s'
SET TimeZone FROM CURRENT AS $$
    SELECT e.考试人 FROM 考生表 AS e
     WHERE e.考类 = kaolei::citext AND e.有效日 > current_date
     ORDER BY e.考试人
$$;

-- How many rows the category and examinee match, 0..3 (3 means three or more).
CREATE FUNCTION lanvik_examinee_count(kaolei text, kaoshiren text) RETURNS integer
LANGUAGE sql STABLE SECURITY DEFINER
SET search_path = lanvik, public, pg_temp SET statement_timeout = '15s' SET lock_timeout = '3s'
SET TimeZone FROM CURRENT AS $$
    SELECT count(*)::integer FROM (SELECT 1 FROM 考生表 AS e
                                    WHERE e.考类 = kaolei::citext AND e.考试人 = kaoshiren::citext
                                    LIMIT 3) AS e
$$;

-- The examinee login. 结果: 0 no such examinee, 1 wrong password, 2 accepted with 会话, the
-- exam token bound to this 考类 and 考试人, 3 the category's scheduled window is not open
-- (the password is not checked; at the closing time its open exams end). The first row
-- (lowest 主键) decides; an examinee without a password logs in with an empty one. While the
-- examinee's login delay runs: error LV429, nothing checked.
CREATE FUNCTION lanvik_examinee_login(kaolei text, kaoshiren text, mima text)
RETURNS TABLE (结果 integer, 会话 text)
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = lanvik, public, pg_temp SET statement_timeout = '15s' SET lock_timeout = '3s'
SET TimeZone FROM CURRENT AS $$
DECLARE
    account citext := lvk_examinee_account(kaolei, kaoshiren);
    row_ 考生表%ROWTYPE;
    cat 考类表%ROWTYPE;
BEGIN
    PERFORM lvk_check_login_wait('exam', account);
    SELECT * INTO cat FROM 考类表 AS k WHERE k.考类 = kaolei::citext;
    IF FOUND AND NOT lvk_window_open(cat) THEN
        IF lvk_window_closed(cat) THEN
            PERFORM lvk_end_closed_exams(cat.考类);
        END IF;
        RETURN QUERY SELECT 3, NULL::text;
        RETURN;
    END IF;
    SELECT * INTO row_ FROM 考生表 AS e
     WHERE e.考类 = kaolei::citext AND e.考试人 = kaoshiren::citext
     ORDER BY e.主键 LIMIT 1;
    IF NOT FOUND THEN
        PERFORM lvk_login_failed('exam', account);
        RETURN QUERY SELECT 0, NULL::text;
        RETURN;
    END IF;
    IF (CASE WHEN coalesce(row_.密码, '') = '' THEN coalesce(mima, '') <> ''
             ELSE NOT lanvik_password_ok(row_.密码, mima) END) THEN
        PERFORM lvk_login_failed('exam', account);
        RETURN QUERY SELECT 1, NULL::text;
        RETURN;
    END IF;
    PERFORM lvk_login_succeeded('exam', account);
    -- One examinee, one exam window: the sessions of earlier logins end here.
    UPDATE lanvik_sessions AS x SET replaced = now()
     WHERE x.kind = 'exam' AND x.考类 = row_.考类 AND x.考试人 = row_.考试人
       AND x.replaced IS NULL AND x.expires > now();
    RETURN QUERY SELECT 2, lvk_new_session('exam', NULL, row_.考类, row_.考试人);
END
$$;

-- ---------------------------------------------------------------------------------------
-- Reads for the examinee (his exam token) or an examinee administrator (his session).

-- The category row (LoadExamCategory): for an examinee of that category or an examinee
-- administrator. No row otherwise.
CREATE FUNCTION lanvik_load_category(token text, kaolei text) RETURNS SETOF 考类表
LANGUAGE sql STABLE SECURITY DEFINER
SET search_path = lanvik, public, pg_temp SET statement_timeout = '15s' SET lock_timeout = '3s'
SET TimeZone FROM CURRENT AS $$
    SELECT k.* FROM 考类表 AS k
     WHERE k.考类 = kaolei::citext
       AND ((lvk_examinee(token)).category = k.考类 OR lvk_examinee_admin(token))
$$;

-- Up to three rows of an examinee (LoadExaminee), first the lowest 主键: for that examinee
-- himself or an examinee administrator.
CREATE FUNCTION lanvik_load_examinee(token text, kaolei text, kaoshiren text)
RETURNS SETOF lvk_examinees
LANGUAGE sql STABLE SECURITY DEFINER
SET search_path = lanvik, public, pg_temp SET statement_timeout = '15s' SET lock_timeout = '3s'
SET TimeZone FROM CURRENT AS $$
    SELECT e.* FROM lvk_examinees AS e, lvk_examinee(token) AS me
     WHERE e.考类 = kaolei::citext AND e.考试人 = kaoshiren::citext
       AND ((me.category = e.考类 AND me.examinee = e.考试人) OR lvk_examinee_admin(token))
     ORDER BY e.主键
     LIMIT 3
$$;

-- ---------------------------------------------------------------------------------------
-- The exam session: every call takes the exam token and acts on that examinee only.

-- Starting the exam (the start button): completes 姓名 (2..20 characters), 部门 (2..20) and
-- 电话 (6..20) where the stored value is too short, counts the login and, at the first
-- login, sets 考试日. 1 done; 0 a value is still too short (nothing written); -1 no live
-- exam token.
CREATE FUNCTION lanvik_exam_begin(token text, name text, department text, phone text)
RETURNS integer
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = lanvik, public, pg_temp SET statement_timeout = '15s' SET lock_timeout = '3s'
SET TimeZone FROM CURRENT AS $$
DECLARE
    me record;
    row_ 考生表%ROWTYPE;
    n text;
    d text;
    p text;
BEGIN
    SELECT * INTO me FROM lvk_examinee(token);
    IF me.category IS NULL THEN
        RETURN -1;
    END IF;
    SELECT * INTO row_ FROM 考生表 AS e WHERE e.考类 = me.category AND e.考试人 = me.examinee
     ORDER BY e.主键 LIMIT 1;
    IF NOT FOUND THEN
        RETURN -1;
    END IF;
    n := CASE WHEN char_length(coalesce(row_.姓名, '')) < 2 THEN left(btrim(coalesce(name, '')), 20) ELSE row_.姓名 END;
    d := CASE WHEN char_length(coalesce(row_.部门, '')) < 2 THEN left(btrim(coalesce(department, '')), 20) ELSE row_.部门 END;
    p := CASE WHEN char_length(coalesce(row_.电话, '')) < 6 THEN left(btrim(coalesce(phone, '')), 20) ELSE row_.电话 END;
    IF char_length(n) < 2 OR char_length(d) < 2 OR char_length(p) < 6 THEN
        RETURN 0;
    END IF;
    UPDATE 考生表 AS e
       SET 姓名 = n, 部门 = d, 电话 = p, 登录次数 = coalesce(e.登录次数, 0) + 1,
           考试日 = CASE WHEN coalesce(e.登录次数, 0) < 1 THEN localtimestamp(0) ELSE e.考试日 END
     WHERE e.考类 = me.category AND e.考试人 = me.examinee;
    RETURN 1;
END
$$;

-- The items of the examinee's own set in 顺序号 order, at most his 总题数, with the question
-- texts. 答案 and 解答 are empty and 考试得分 0 until he has submitted.
CREATE FUNCTION lanvik_exam_items(token text)
RETURNS TABLE (主键 integer, 考类 citext, 顺序号 integer, 发表号 citext, 考试人 citext,
               考试回答 text, 考试得分 real, 考试时间 timestamp, 标记人 text, 附加 text,
               用户号 citext, 表情号 integer, 信誉度 smallint, 位置 citext, 阶段 citext,
               类别 citext, 性质 citext, 难度 citext, 试卷号 citext, 问题 text, 答题秒数 integer,
               选A text, 选B text, 选C text, 选D text, 选E text, 图片 text, 答案 text, 解答 text,
               图片2 text, 虚拟金 double precision, 答对数 integer, 答题数 integer, 得分数 real)
LANGUAGE sql STABLE SECURITY DEFINER
SET search_path = lanvik, public, pg_temp SET statement_timeout = '15s' SET lock_timeout = '3s'
SET TimeZone FROM CURRENT AS $$
    WITH me AS (SELECT e.考类, e.考试人, coalesce(e.考毕否, 0) > 0 AS done, e.总题数
                  FROM lvk_examinee(token) AS t
                  JOIN 考生表 AS e ON e.考类 = t.category AND e.考试人 = t.examinee
                 ORDER BY e.主键 LIMIT 1)
    SELECT i.主键, i.考类, i.顺序号, q.发表号, i.考试人, i.考试回答,
           CASE WHEN me.done THEN i.考试得分 ELSE 0 END, i.考试时间, i.标记人, i.附加, q.用户号,
           q.表情号, q.信誉度, q.位置, q.阶段, q.类别, q.性质, q.难度, q.试卷号, q.问题,
           q.答题秒数, q.选A, q.选B, q.选C, q.选D, q.选E, q.图片,
           CASE WHEN me.done THEN q.答案 ELSE '' END, CASE WHEN me.done THEN q.解答 ELSE '' END,
           q.图片2, q.虚拟金, q.答对数, q.答题数, i.得分数
      FROM me JOIN 考题库 AS i ON i.考类 = me.考类 AND i.考试人 = me.考试人
      LEFT JOIN 总题库 AS q ON q.发表号 = i.发表号
     ORDER BY i.顺序号
     LIMIT (SELECT greatest(coalesce(me.总题数, 0), 0) FROM me)
$$;

-- A picture (which: 1 or 2) of a question in the examinee's own set: its name and data.
CREATE FUNCTION lanvik_exam_picture(token text, questionid text, which integer)
RETURNS TABLE (图片 text, 位图 bytea)
LANGUAGE sql STABLE SECURITY DEFINER
SET search_path = lanvik, public, pg_temp SET statement_timeout = '15s' SET lock_timeout = '3s'
SET TimeZone FROM CURRENT AS $$
    SELECT CASE WHEN which = 2 THEN q.图片2 ELSE q.图片 END,
           CASE WHEN which = 2 THEN q.位图2 ELSE q.位图 END
      FROM lvk_examinee(token) AS t
      JOIN 考题库 AS i ON i.考类 = t.category AND i.考试人 = t.examinee
      JOIN 总题库 AS q ON q.发表号 = i.发表号
     WHERE i.发表号 = questionid::citext
     LIMIT 1
$$;

-- Counts the exam time from heartbeats: the seconds since the last heartbeat, unless that is
-- longer ago than heartbeat_gap_seconds (the window was closed or the line lost), go to
-- 已用分钟. Only for an examinee who has not submitted.
CREATE FUNCTION lvk_exam_tick(category citext, examinee citext, keep_clock boolean)
RETURNS void
LANGUAGE sql VOLATILE SET search_path = lanvik, public, pg_temp AS $$
    UPDATE 考生表 AS e
       SET 已用分钟 = coalesce(e.已用分钟, 0) + floor(s.seconds / 60)::integer,
           用时秒 = s.seconds - floor(s.seconds / 60) * 60,
           心跳时间 = CASE WHEN keep_clock THEN now() END
      FROM (SELECT x.主键,
                   coalesce(x.用时秒, 0)
                   + CASE WHEN x.心跳时间 IS NULL
                            OR now() - x.心跳时间 > make_interval(secs => lvk_setting('heartbeat_gap_seconds'))
                            OR now() < x.心跳时间 THEN 0
                          ELSE extract(epoch FROM now() - x.心跳时间) END AS seconds
              FROM 考生表 AS x
             WHERE x.考类 = category AND x.考试人 = examinee AND coalesce(x.考毕否, 0) = 0) AS s
     WHERE e.主键 = s.主键
$$;

CREATE FUNCTION lvk_used_minutes(category citext, examinee citext) RETURNS integer
LANGUAGE sql STABLE SET search_path = lanvik, public, pg_temp AS $$
    SELECT e.已用分钟 FROM 考生表 AS e WHERE e.考类 = category AND e.考试人 = examinee
     ORDER BY e.主键 LIMIT 1
$$;

-- The open exam window's heartbeat, at least once a minute. The used minutes after it;
-- -1 no live exam token; -4 the category's closing time has come (the exam is ended with the
-- answers received).
CREATE FUNCTION lanvik_exam_heartbeat(token text) RETURNS integer
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = lanvik, public, pg_temp SET statement_timeout = '15s' SET lock_timeout = '3s'
SET TimeZone FROM CURRENT AS $$
DECLARE
    me record;
BEGIN
    SELECT * INTO me FROM lvk_examinee(token);
    IF me.category IS NULL THEN
        RETURN -1;
    END IF;
    IF EXISTS (SELECT 1 FROM 考类表 AS k WHERE k.考类 = me.category AND lvk_window_closed(k)) THEN
        PERFORM lvk_end_exam(me.category, me.examinee);
        RETURN -4;
    END IF;
    PERFORM lvk_exam_tick(me.category, me.examinee, true);
    RETURN coalesce(lvk_used_minutes(me.category, me.examinee), -1);
END
$$;

-- Pause (封卷): the time since the last heartbeat counts, then the started minute, and the
-- clock stops until the next heartbeat. The used minutes; -1 no live exam token.
CREATE FUNCTION lanvik_exam_pause(token text) RETURNS integer
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = lanvik, public, pg_temp SET statement_timeout = '15s' SET lock_timeout = '3s'
SET TimeZone FROM CURRENT AS $$
DECLARE
    me record;
BEGIN
    SELECT * INTO me FROM lvk_examinee(token);
    IF me.category IS NULL THEN
        RETURN -1;
    END IF;
    PERFORM lvk_exam_tick(me.category, me.examinee, false);
    UPDATE 考生表 AS e SET 已用分钟 = coalesce(e.已用分钟, 0) + 1, 用时秒 = 0
     WHERE e.考类 = me.category AND e.考试人 = me.examinee AND coalesce(e.考毕否, 0) = 0;
    RETURN coalesce(lvk_used_minutes(me.category, me.examinee), -1);
END
$$;

-- Answers one item of the examinee's own set (主键 of 考题库); the server scores it with the
-- category's 多选半分 and stamps the time. 1 accepted; 0 no such item in his set; -1 no live
-- exam token; -2 already submitted; -3 the time is up; -4 outside the category's scheduled
-- window (from its closing time on the exam is ended with the answers received). Sending
-- the same answer again changes nothing but the time.
CREATE FUNCTION lanvik_exam_answer(token text, itemkey integer, answer text) RETURNS integer
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = lanvik, public, pg_temp SET statement_timeout = '15s' SET lock_timeout = '3s'
SET TimeZone FROM CURRENT AS $$
DECLARE
    me record;
    who 考生表%ROWTYPE;
    cat 考类表%ROWTYPE;
BEGIN
    SELECT * INTO me FROM lvk_examinee(token);
    IF me.category IS NULL THEN
        RETURN -1;
    END IF;
    SELECT * INTO who FROM 考生表 AS e WHERE e.考类 = me.category AND e.考试人 = me.examinee
     ORDER BY e.主键 LIMIT 1;
    IF NOT FOUND THEN
        RETURN -1;
    END IF;
    SELECT * INTO cat FROM 考类表 AS k WHERE k.考类 = me.category;
    IF lvk_window_closed(cat) THEN
        PERFORM lvk_end_exam(me.category, me.examinee);
        RETURN -4;
    END IF;
    IF FOUND AND NOT lvk_window_open(cat) THEN
        RETURN -4;
    END IF;
    IF coalesce(who.考毕否, 0) > 0 THEN
        RETURN -2;
    END IF;
    IF coalesce(who.已用分钟, 0) >= coalesce(who.考试分钟, 0) THEN
        RETURN -3;
    END IF;
    -- A hand mark stays while the answer it marked stays (a resent answer changes nothing).
    UPDATE 考题库 AS i
       SET 考试回答 = coalesce(answer, ''), 标记人 = '',
           考试得分 = CASE WHEN i.阅卷人 IS NOT NULL AND i.考试回答 = coalesce(answer, '')
                          THEN i.考试得分
                          ELSE lvk_score(i.性质, i.正确答案, coalesce(answer, ''), i.得分数, coalesce(cat.多选半分, 0)) END,
           阅卷人 = CASE WHEN i.考试回答 = coalesce(answer, '') THEN i.阅卷人 END,
           阅卷时间 = CASE WHEN i.考试回答 = coalesce(answer, '') THEN i.阅卷时间 END,
           考试时间 = localtimestamp(0)
     WHERE i.主键 = itemkey AND i.考类 = me.category AND i.考试人 = me.examinee;
    RETURN CASE WHEN FOUND THEN 1 ELSE 0 END;
END
$$;

-- CollateResult: sums and counts of one examinee's set written to his rows, and the report.
-- An item marked by hand counts as right when it got its full points.
CREATE FUNCTION lvk_collate(category citext, examinee citext) RETURNS text
LANGUAGE plpgsql VOLATILE SET search_path = lanvik, public, pg_temp AS $$
DECLARE
    r record;
    percent real := 0;
BEGIN
    SELECT count(*) AS n, count(*) FILTER (WHERE ok) AS c,
           count(*) FILTER (WHERE t = 0) AS n0, count(*) FILTER (WHERE t = 0 AND ok) AS c0,
           count(*) FILTER (WHERE t = 1) AS n1, count(*) FILTER (WHERE t = 1 AND ok) AS c1,
           count(*) FILTER (WHERE t BETWEEN 2 AND 7) AS n2,
           count(*) FILTER (WHERE t BETWEEN 2 AND 7 AND ok) AS c2,
           count(*) FILTER (WHERE t BETWEEN 8 AND 13) AS n3,
           count(*) FILTER (WHERE t BETWEEN 8 AND 13 AND ok) AS c3,
           count(*) FILTER (WHERE t = 14) AS n4, count(*) FILTER (WHERE t = 14 AND ok) AS c4,
           count(*) FILTER (WHERE t = 15) AS n5, count(*) FILTER (WHERE t = 15 AND ok) AS c5,
           round(coalesce(sum(得分数), 0)::numeric, 2) AS possible,
           round(coalesce(sum(考试得分), 0)::numeric, 2) AS obtained
      INTO r
      FROM (SELECT i.得分数, i.考试得分, lanvik.abs(i.性质) AS t,
                   CASE WHEN i.阅卷人 IS NOT NULL THEN i.考试得分 >= i.得分数
                        ELSE coalesce(i.考试回答, '') = coalesce(i.正确答案, '') END AS ok
              FROM 考题库 AS i WHERE i.考类 = category AND i.考试人 = examinee) AS items;
    IF r.possible <> 0 THEN
        percent := round(r.obtained / r.possible * 100, 2);
    END IF;
    UPDATE 考生表 AS e
       SET 总题数 = r.n, 总对数 = r.c, 知识题数 = r.n0, 知识对数 = r.c0, 判断题数 = r.n1,
           判断对数 = r.c1, 单选题数 = r.n2, 单选对数 = r.c2, 多选题数 = r.n3, 多选对数 = r.c3,
           填空题数 = r.n4, 填空对数 = r.c4, 解答题数 = r.n5, 解答对数 = r.c5,
           百分分 = percent, 总题分 = r.possible
     WHERE e.考类 = category AND e.考试人 = examinee;
    RETURN '[考生]：' || examinee || '　　　　　[考类]：' || category || E'\r\n\r\n'
        || '总题数：' || r.n || '　　总对数：' || r.c || '　　总题分：'
        || to_char(r.possible, 'FM999999990.00') || '　　考生综合得分：'
        || to_char(r.obtained, 'FM999999990.00') || E'\r\n\r\n'
        || '知识题：' || r.c0 || '/' || r.n0 || '　　　判断题：' || r.c1 || '/' || r.n1
        || '　　　单选题：' || r.c2 || '/' || r.n2 || E'\r\n\r\n'
        || '多选题：' || r.c3 || '/' || r.n3 || '　　　填空题：' || r.c4 || '/' || r.n4
        || '　　　解答题：' || r.c5 || '/' || r.n5 || E'\r\n\r\n'
        || '折算为百分制后，[实际得分] = ' || to_char(percent, 'FM999999990.00') || ' 分。';
END
$$;

-- Submission: the examinee is finished (考毕否 1, 百分分 from the server's scores, the time
-- counted), his result collated. The report; '' no live exam token. A second submission
-- only collates again.
CREATE FUNCTION lanvik_exam_submit(token text) RETURNS text
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = lanvik, public, pg_temp SET statement_timeout = '15s' SET lock_timeout = '3s'
SET TimeZone FROM CURRENT AS $$
DECLARE
    me record;
BEGIN
    SELECT * INTO me FROM lvk_examinee(token);
    IF me.category IS NULL THEN
        RETURN '';
    END IF;
    PERFORM lvk_exam_tick(me.category, me.examinee, false);
    UPDATE 考生表 AS e SET 考毕否 = 1, 心跳时间 = NULL
     WHERE e.考类 = me.category AND e.考试人 = me.examinee;
    RETURN lvk_collate(me.category, me.examinee);
END
$$;

-- The result report of a submitted examinee (collated again, as viewing it does). '' before
-- submission or without a live exam token.
CREATE FUNCTION lanvik_exam_result(token text) RETURNS text
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = lanvik, public, pg_temp SET statement_timeout = '15s' SET lock_timeout = '3s'
SET TimeZone FROM CURRENT AS $$
DECLARE
    me record;
BEGIN
    SELECT * INTO me FROM lvk_examinee(token);
    IF me.category IS NULL OR NOT EXISTS (
           SELECT 1 FROM 考生表 AS e WHERE e.考类 = me.category AND e.考试人 = me.examinee
                                       AND coalesce(e.考毕否, 0) > 0) THEN
        RETURN '';
    END IF;
    RETURN lvk_collate(me.category, me.examinee);
END
$$;

-- ---------------------------------------------------------------------------------------
-- Administration of categories ("Qor"/"Zur" of level 8+) and examinees (also "Gly").

-- The category grid, ordered by 考类: examinee administrators.
CREATE FUNCTION lanvik_category_list(session text) RETURNS SETOF 考类表
LANGUAGE sql STABLE SECURITY DEFINER
SET search_path = lanvik, public, pg_temp SET statement_timeout = '15s' SET lock_timeout = '3s'
SET TimeZone FROM CURRENT AS $$
    SELECT k.* FROM 考类表 AS k WHERE lvk_examinee_admin(session) ORDER BY k.考类
$$;

-- Saves one category row of the grid: updates the row named old_name (empty: the row named
-- kaolei), or creates it. 3 created, 2 updated, 0 blank name, -1 refused, -2 the closing
-- time is not after the opening time. The scheduled window (p开考时间, p结考时间): NULL
-- keeps the stored time, an infinite one ('-infinity', 'infinity') removes that bound.
CREATE FUNCTION lanvik_save_category(
    session text, old_name text, kaolei text, p单位 text, p选择串 text, p条件串 text, p排序串 text,
    p说明 text, p总题数 integer, p知识题数 integer, p判断题数 integer, p单选题数 integer,
    p多选题数 integer, p填空题数 integer, p解答题数 integer, p知识题分 real, p判断题分 real,
    p单选题分 real, p多选题分 real, p多选半分 real, p填空题分 real, p解答题分 real,
    p设置日 timestamp, p有效日 timestamp, p现用否 integer, p总分钟数 integer,
    p开考时间 timestamp DEFAULT NULL, p结考时间 timestamp DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = lanvik, public, pg_temp SET statement_timeout = '15s' SET lock_timeout = '3s'
SET TimeZone FROM CURRENT AS $$
DECLARE
    name citext := btrim(coalesce(kaolei, ''));
    key citext := coalesce(nullif(btrim(coalesce(old_name, '')), ''), btrim(coalesce(kaolei, '')));
    stored 考类表%ROWTYPE;
    opens timestamp;
    closes timestamp;
BEGIN
    IF NOT lvk_category_admin(session) THEN
        RETURN -1;
    END IF;
    IF name = '' THEN
        RETURN 0;
    END IF;
    SELECT * INTO stored FROM 考类表 AS k WHERE k.考类 = key;
    opens := CASE WHEN p开考时间 IS NULL THEN stored.开考时间 WHEN isfinite(p开考时间) THEN p开考时间 END;
    closes := CASE WHEN p结考时间 IS NULL THEN stored.结考时间 WHEN isfinite(p结考时间) THEN p结考时间 END;
    IF closes <= opens THEN
        RETURN -2;
    END IF;
    UPDATE 考类表 AS k
       SET 考类 = name, 单位 = coalesce(p单位, ''), 选择串 = coalesce(p选择串, ''),
           条件串 = coalesce(p条件串, ''), 排序串 = coalesce(p排序串, ''), 说明 = coalesce(p说明, ''),
           总题数 = coalesce(p总题数, k.总题数), 知识题数 = coalesce(p知识题数, k.知识题数),
           判断题数 = coalesce(p判断题数, k.判断题数), 单选题数 = coalesce(p单选题数, k.单选题数),
           多选题数 = coalesce(p多选题数, k.多选题数), 填空题数 = coalesce(p填空题数, k.填空题数),
           解答题数 = coalesce(p解答题数, k.解答题数), 知识题分 = coalesce(p知识题分, k.知识题分),
           判断题分 = coalesce(p判断题分, k.判断题分), 单选题分 = coalesce(p单选题分, k.单选题分),
           多选题分 = coalesce(p多选题分, k.多选题分), 多选半分 = coalesce(p多选半分, k.多选半分),
           填空题分 = coalesce(p填空题分, k.填空题分), 解答题分 = coalesce(p解答题分, k.解答题分),
           设置日 = coalesce(p设置日, k.设置日), 有效日 = coalesce(p有效日, k.有效日),
           现用否 = coalesce(p现用否, k.现用否), 总分钟数 = coalesce(p总分钟数, k.总分钟数),
           开考时间 = opens, 结考时间 = closes
     WHERE k.考类 = key;
    IF FOUND THEN
        RETURN 2;
    END IF;
    INSERT INTO 考类表 (考类) VALUES (name);
    UPDATE 考类表 AS k
       SET 单位 = coalesce(p单位, ''), 选择串 = coalesce(p选择串, ''), 条件串 = coalesce(p条件串, ''),
           排序串 = coalesce(p排序串, ''), 说明 = coalesce(p说明, ''),
           总题数 = coalesce(p总题数, k.总题数), 知识题数 = coalesce(p知识题数, k.知识题数),
           判断题数 = coalesce(p判断题数, k.判断题数), 单选题数 = coalesce(p单选题数, k.单选题数),
           多选题数 = coalesce(p多选题数, k.多选题数), 填空题数 = coalesce(p填空题数, k.填空题数),
           解答题数 = coalesce(p解答题数, k.解答题数), 知识题分 = coalesce(p知识题分, k.知识题分),
           判断题分 = coalesce(p判断题分, k.判断题分), 单选题分 = coalesce(p单选题分, k.单选题分),
           多选题分 = coalesce(p多选题分, k.多选题分), 多选半分 = coalesce(p多选半分, k.多选半分),
           填空题分 = coalesce(p填空题分, k.填空题分), 解答题分 = coalesce(p解答题分, k.解答题分),
           设置日 = coalesce(p设置日, k.设置日), 有效日 = coalesce(p有效日, k.有效日),
           现用否 = coalesce(p现用否, k.现用否), 总分钟数 = coalesce(p总分钟数, k.总分钟数),
           开考时间 = opens, 结考时间 = closes
     WHERE k.考类 = name;
    RETURN 3;
END
$$;

-- Deletes a category row (its examinees and sets stay). 1 deleted, 0 none, -1 refused.
CREATE FUNCTION lanvik_delete_category(session text, kaolei text) RETURNS integer
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = lanvik, public, pg_temp SET statement_timeout = '15s' SET lock_timeout = '3s'
SET TimeZone FROM CURRENT AS $$
BEGIN
    IF NOT lvk_category_admin(session) THEN
        RETURN -1;
    END IF;
    DELETE FROM 考类表 WHERE 考类 = kaolei::citext;
    RETURN CASE WHEN FOUND THEN 1 ELSE 0 END;
END
$$;

-- CountQuestions / the condition test: the 总题库 rows the condition selects. -1 an empty or
-- malformed condition, or one the server refuses (it may read nothing but 总题库 and write
-- nothing); -2 refused caller (category administrators only).
CREATE FUNCTION lanvik_count_questions(session text, cond text) RETURNS bigint
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = lanvik, public, pg_temp SET statement_timeout = '15s' SET lock_timeout = '3s'
SET TimeZone FROM CURRENT AS $$
BEGIN
    IF NOT lvk_category_admin(session) THEN
        RETURN -2;
    END IF;
    IF NOT lvk_condition_ok(cond) THEN
        RETURN -1;
    END IF;
    RETURN lvk_condition_count(cond);
EXCEPTION WHEN OTHERS THEN
    RETURN -1;
END
$$;

-- The examinee grid: every examinee, or one category's (ordered by 考试人, or with by_rank
-- by 考类排名 and 已用分钟). Examinee administrators.
CREATE FUNCTION lanvik_examinee_list(session text, kaolei text DEFAULT NULL,
                                     by_rank boolean DEFAULT false)
RETURNS SETOF lvk_examinees
LANGUAGE sql STABLE SECURITY DEFINER
SET search_path = lanvik, public, pg_temp SET statement_timeout = '15s' SET lock_timeout = '3s'
SET TimeZone FROM CURRENT AS $$
    SELECT e.* FROM lvk_examinees AS e
     WHERE lvk_examinee_admin(session)
       AND (coalesce(kaolei, '') = '' OR e.考类 = kaolei::citext)
     ORDER BY CASE WHEN coalesce(kaolei, '') = '' THEN e.考类 END,
              CASE WHEN by_rank THEN e.考类排名 END, CASE WHEN by_rank THEN e.已用分钟 END,
              e.考试人, e.主键
$$;

-- Adds an examinee with the values of a new row (no password, no set, 考试分钟 90, 总题数 70,
-- valid 20 days). 1 added; 0 exists; 2 several rows exist; -3 blank category or id;
-- -1 refused.
CREATE FUNCTION lanvik_add_examinee(session text, kaolei text, kaoshiren text) RETURNS integer
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = lanvik, public, pg_temp SET statement_timeout = '15s' SET lock_timeout = '3s'
SET TimeZone FROM CURRENT AS $$
DECLARE
    category citext := btrim(coalesce(kaolei, ''));
    examinee citext := btrim(coalesce(kaoshiren, ''));
    n integer;
BEGIN
    IF NOT lvk_examinee_admin(session) THEN
        RETURN -1;
    END IF;
    IF category = '' OR examinee = '' THEN
        RETURN -3;
    END IF;
    SELECT count(*) INTO n FROM 考生表 AS e WHERE e.考类 = category AND e.考试人 = examinee;
    IF n > 0 THEN
        RETURN CASE WHEN n = 1 THEN 0 ELSE 2 END;
    END IF;
    INSERT INTO 考生表 (考类, 考试人, 密码, 姓名, 部门, 电话, 设置日, 考试日, 有效日, 考毕否, 百分分,
                       总题分, 登录次数, 考试分钟, 已用分钟, 考类排名, 总题数, 总对数)
    VALUES (category, examinee, '', '', '', '', localtimestamp(0), '2000-01-01',
            localtimestamp(0) + interval '20 days', 0, 0, 0, 0, 90, 0, 990000, 70, 0);
    RETURN 1;
END
$$;

-- Saves one examinee row of the grid (every column but the password). 1 saved, 0 no such
-- row, -1 refused.
CREATE FUNCTION lanvik_save_examinee(
    session text, rowkey integer, kaolei text, kaoshiren text, p姓名 text, p部门 text,
    p电话 text, p设置日 timestamp, p考试日 timestamp, p有效日 timestamp, p考毕否 integer,
    p百分分 real, p总题分 real, p考试分钟 integer, p已用分钟 integer, p考类排名 integer,
    p总题数 integer, p总对数 integer)
RETURNS integer
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = lanvik, public, pg_temp SET statement_timeout = '15s' SET lock_timeout = '3s'
SET TimeZone FROM CURRENT AS $$
BEGIN
    IF NOT lvk_examinee_admin(session) THEN
        RETURN -1;
    END IF;
    UPDATE 考生表 AS e
       SET 考类 = coalesce(kaolei, e.考类), 考试人 = coalesce(kaoshiren, e.考试人),
           姓名 = coalesce(p姓名, e.姓名), 部门 = coalesce(p部门, e.部门), 电话 = coalesce(p电话, e.电话),
           设置日 = coalesce(p设置日, e.设置日), 考试日 = coalesce(p考试日, e.考试日),
           有效日 = coalesce(p有效日, e.有效日), 考毕否 = coalesce(p考毕否, e.考毕否),
           百分分 = coalesce(p百分分, e.百分分), 总题分 = coalesce(p总题分, e.总题分),
           考试分钟 = coalesce(p考试分钟, e.考试分钟), 已用分钟 = coalesce(p已用分钟, e.已用分钟),
           考类排名 = coalesce(p考类排名, e.考类排名), 总题数 = coalesce(p总题数, e.总题数),
           总对数 = coalesce(p总对数, e.总对数)
     WHERE e.主键 = rowkey;
    RETURN CASE WHEN FOUND THEN 1 ELSE 0 END;
END
$$;

-- DeleteExamSet: removes the set of one examinee (his 考生表 row stays). The items removed;
-- -1 refused.
CREATE FUNCTION lanvik_delete_exam_set(session text, kaolei text, kaoshiren text) RETURNS integer
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = lanvik, public, pg_temp SET statement_timeout = '15s' SET lock_timeout = '3s'
SET TimeZone FROM CURRENT AS $$
DECLARE
    n integer;
BEGIN
    IF NOT lvk_examinee_admin(session) THEN
        RETURN -1;
    END IF;
    DELETE FROM 考题库 AS i WHERE i.考类 = kaolei::citext AND i.考试人 = kaoshiren::citext;
    GET DIAGNOSTICS n = ROW_COUNT;
    RETURN n;
END
$$;

-- Deletes one examinee row and, when no other row shares his category and id, his set.
-- 1 deleted, 0 no such row, -1 refused.
CREATE FUNCTION lanvik_delete_examinee(session text, rowkey integer) RETURNS integer
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = lanvik, public, pg_temp SET statement_timeout = '15s' SET lock_timeout = '3s'
SET TimeZone FROM CURRENT AS $$
DECLARE
    gone 考生表%ROWTYPE;
BEGIN
    IF NOT lvk_examinee_admin(session) THEN
        RETURN -1;
    END IF;
    DELETE FROM 考生表 AS e WHERE e.主键 = rowkey RETURNING e.* INTO gone;
    IF gone.主键 IS NULL THEN
        RETURN 0;
    END IF;
    IF NOT EXISTS (SELECT 1 FROM 考生表 AS e WHERE e.考类 = gone.考类 AND e.考试人 = gone.考试人) THEN
        DELETE FROM 考题库 AS i WHERE i.考类 = gone.考类 AND i.考试人 = gone.考试人;
    END IF;
    RETURN 1;
END
$$;

-- Deletes the sets of a whole category and returns its examinees to the empty, expired state
-- (总题数 kept). The examinee rows reset; -1 refused.
CREATE FUNCTION lanvik_delete_category_sets(session text, kaolei text) RETURNS integer
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = lanvik, public, pg_temp SET statement_timeout = '15s' SET lock_timeout = '3s'
SET TimeZone FROM CURRENT AS $$
DECLARE
    n integer;
BEGIN
    IF NOT lvk_examinee_admin(session) THEN
        RETURN -1;
    END IF;
    DELETE FROM 考题库 AS i WHERE i.考类 = kaolei::citext;
    UPDATE 考生表 AS e
       SET 设置日 = '2010-01-01', 考试日 = '2010-01-01', 有效日 = '2010-01-01', 考毕否 = 0, 百分分 = 0,
           总题分 = 0, 登录次数 = 0, 考试分钟 = 0, 已用分钟 = 0, 考类排名 = 990000, 总对数 = 0,
           知识题数 = 0, 知识对数 = 0, 判断题数 = 0, 判断对数 = 0, 单选题数 = 0, 单选对数 = 0,
           多选题数 = 0, 多选对数 = 0, 填空题数 = 0, 填空对数 = 0, 解答题数 = 0, 解答对数 = 0,
           用时秒 = 0, 心跳时间 = NULL
     WHERE e.考类 = kaolei::citext;
    GET DIAGNOSTICS n = ROW_COUNT;
    RETURN n;
END
$$;

-- RegeneratePasswords: a new random password for every examinee of the category, stored as
-- a hash. The plain passwords come back once, here; nobody can read them later.
CREATE FUNCTION lanvik_regenerate_passwords(session text, kaolei text)
RETURNS TABLE (主键 integer, 考试人 citext, 密码 text)
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = lanvik, public, pg_temp SET statement_timeout = '15s' SET lock_timeout = '3s'
SET TimeZone FROM CURRENT AS $$
DECLARE
    r record;
    pw text;
BEGIN
    IF NOT lvk_examinee_admin(session) THEN
        RETURN;
    END IF;
    FOR r IN SELECT e.主键, e.考试人 FROM 考生表 AS e WHERE e.考类 = kaolei::citext
              ORDER BY e.考试人, e.主键 FOR UPDATE LOOP
        pw := lvk_examinee_password();
        UPDATE 考生表 AS e SET 密码 = crypt(pw, gen_salt('bf', 6)) WHERE e.主键 = r.主键;
        主键 := r.主键;
        考试人 := r.考试人;
        密码 := pw;
        RETURN NEXT;
    END LOOP;
END
$$;

-- Re-issues the password of one examinee row, returned once. No row when refused or missing.
CREATE FUNCTION lanvik_reissue_password(session text, rowkey integer)
RETURNS TABLE (主键 integer, 考试人 citext, 密码 text)
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = lanvik, public, pg_temp SET statement_timeout = '15s' SET lock_timeout = '3s'
SET TimeZone FROM CURRENT AS $$
DECLARE
    pw text := lvk_examinee_password();
BEGIN
    IF NOT lvk_examinee_admin(session) THEN
        RETURN;
    END IF;
    RETURN QUERY
        UPDATE 考生表 AS e SET 密码 = crypt(pw, gen_salt('bf', 6))
         WHERE e.主键 = rowkey
        RETURNING e.主键, e.考试人, pw;
END
$$;

-- The draw pool of a category: every type group's candidates (the ids its condition selects)
-- one after the other in `pool`, group g at bounds[g] .. bounds[g + 1] - 1. Raises when the
-- condition fails.
CREATE FUNCTION lvk_exam_pool(category 考类表, OUT pool citext[], OUT bounds integer[])
LANGUAGE plpgsql VOLATILE SET search_path = lanvik, public, pg_temp AS $$
DECLARE
    groups CONSTANT text[] := ARRAY['{0}', '{1}', '{2,3,4,5}', '{8,9,10,11}', '{14}', '{15}'];
    counts integer[] := ARRAY[category.知识题数, category.判断题数, category.单选题数,
                              category.多选题数, category.填空题数, category.解答题数];
    g integer;
BEGIN
    pool := '{}';
    bounds := ARRAY[1];
    FOR g IN 1..6 LOOP
        IF coalesce(counts[g], 0) > 0 THEN
            pool := pool || lvk_condition_ids(category.条件串, groups[g]::citext[]);
        END IF;
        bounds := bounds || (coalesce(array_length(pool, 1), 0) + 1);
    END LOOP;
END
$$;

-- `wanted` ids drawn at random, without repeats, from pool[lo .. hi] (all of them when there
-- are fewer): Floyd's sampling, as uniform as ORDER BY random() LIMIT wanted.
CREATE FUNCTION lvk_draw(pool citext[], lo integer, hi integer, wanted integer) RETURNS citext[]
LANGUAGE plpgsql VOLATILE AS $$
DECLARE
    n integer := greatest(hi - lo + 1, 0);
    k integer := least(greatest(coalesce(wanted, 0), 0), n);
    chosen integer[] := '{}';
    t integer;
    j integer;
BEGIN
    FOR j IN n - k + 1 .. n LOOP
        t := 1 + floor(random() * j)::integer;
        IF t = ANY (chosen) THEN
            t := j;
        END IF;
        chosen := chosen || t;
    END LOOP;
    RETURN ARRAY(SELECT pool[lo + c - 1] FROM unnest(chosen) AS c);
END
$$;

-- GenerateExamSet of one examinee in one transaction, from the category's draw pool: the old
-- set goes, each type group with a count above 0 is drawn at random from the questions the
-- category's condition selects, the items are numbered by type and question number and
-- scored with the category's points, and the examinee's rows get the counts actually
-- drawn. The number of items; -1 when nothing was generated, and then the old set is left
-- as it was.
CREATE FUNCTION lvk_fill_set(category 考类表, examinee citext, pool citext[], bounds integer[])
RETURNS integer
LANGUAGE plpgsql VOLATILE SET search_path = lanvik, public, pg_temp AS $$
DECLARE
    counts integer[] := ARRAY[category.知识题数, category.判断题数, category.单选题数,
                              category.多选题数, category.填空题数, category.解答题数];
    drawn citext[] := '{}';
    r record;
    g integer;
BEGIN
    BEGIN
        FOR g IN 1..6 LOOP
            IF coalesce(counts[g], 0) > 0 THEN
                drawn := drawn || lvk_draw(pool, bounds[g], bounds[g + 1] - 1, counts[g]);
            END IF;
        END LOOP;
        DELETE FROM 考题库 AS i WHERE i.考类 = category.考类 AND i.考试人 = examinee;
        INSERT INTO 考题库 (考类, 考试人, 发表号, 性质, 正确答案, 答题秒数, 得分数)
        SELECT category.考类, examinee, q.发表号, q.性质, q.答案, q.答题秒数, q.得分数
          FROM 总题库 AS q WHERE q.发表号 = ANY (drawn);
        UPDATE 考题库 AS i
           SET 顺序号 = o.n,
               得分数 = CASE WHEN o.t = 0 THEN category.知识题分
                            WHEN o.t = 1 THEN category.判断题分
                            WHEN o.t BETWEEN 2 AND 7 THEN category.单选题分
                            WHEN o.t BETWEEN 8 AND 13 THEN category.多选题分
                            WHEN o.t = 14 THEN category.填空题分
                            WHEN o.t = 15 THEN category.解答题分
                            ELSE i.得分数 END,
               考试回答 = '', 标记人 = '', 附加 = '', 考试时间 = '2010-01-01', 考试得分 = 0
          FROM (SELECT x.主键, lanvik.abs(x.性质) AS t,
                       row_number() OVER (ORDER BY lanvik.abs(x.性质), x.发表号) AS n
                  FROM 考题库 AS x WHERE x.考类 = category.考类 AND x.考试人 = examinee) AS o
         WHERE i.主键 = o.主键;
        SELECT count(*) AS n, count(*) FILTER (WHERE t = 0) AS k, count(*) FILTER (WHERE t = 1) AS j,
               count(*) FILTER (WHERE t BETWEEN 2 AND 7) AS s,
               count(*) FILTER (WHERE t BETWEEN 8 AND 13) AS m,
               count(*) FILTER (WHERE t = 14) AS f, count(*) FILTER (WHERE t = 15) AS a,
               coalesce(sum(得分数), 0) AS total
          INTO r
          FROM (SELECT lanvik.abs(x.性质) AS t, x.得分数 FROM 考题库 AS x
                 WHERE x.考类 = category.考类 AND x.考试人 = examinee) AS items;
        UPDATE 考生表 AS e
           SET 总题数 = r.n, 总对数 = 0, 知识题数 = r.k, 知识对数 = 0, 判断题数 = r.j, 判断对数 = 0,
               单选题数 = r.s, 单选对数 = 0, 多选题数 = r.m, 多选对数 = 0, 填空题数 = r.f,
               填空对数 = 0, 解答题数 = r.a, 解答对数 = 0, 设置日 = localtimestamp(0),
               考试日 = '2010-01-01', 有效日 = localtimestamp(0) + interval '20 days', 考毕否 = 0,
               百分分 = 0, 总题分 = r.total, 登录次数 = 0, 考试分钟 = category.总分钟数,
               已用分钟 = 0, 考类排名 = 990000, 用时秒 = 0, 心跳时间 = NULL
         WHERE e.考类 = category.考类 AND e.考试人 = examinee;
        RETURN r.n;
    EXCEPTION WHEN OTHERS THEN
        RETURN -1;
    END;
END
$$;

-- GenerateExamSet of one examinee (its own draw pool). -1 when nothing was generated (no
-- category, an empty or failing condition); the old set stays.
CREATE FUNCTION lvk_generate_set(category 考类表, examinee citext) RETURNS integer
LANGUAGE plpgsql VOLATILE SET search_path = lanvik, public, pg_temp AS $$
DECLARE
    pool citext[];
    bounds integer[];
BEGIN
    IF category.考类 IS NULL OR NOT lvk_condition_ok(category.条件串) THEN
        RETURN -1;
    END IF;
    BEGIN
        SELECT x.pool, x.bounds INTO pool, bounds FROM lvk_exam_pool(category) AS x;
    EXCEPTION WHEN OTHERS THEN
        RETURN -1;
    END;
    RETURN lvk_fill_set(category, examinee, pool, bounds);
END
$$;

-- GenerateExamSet for one examinee. The number of items; -1 nothing generated (the old set
-- stays); -2 refused (examinee administrators only).
CREATE FUNCTION lanvik_generate_exam_set(session text, kaolei text, kaoshiren text)
RETURNS integer
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = lanvik, public, pg_temp SET statement_timeout = '15s' SET lock_timeout = '3s'
SET TimeZone FROM CURRENT AS $$
BEGIN
    IF NOT lvk_examinee_admin(session) THEN
        RETURN -2;
    END IF;
    RETURN lvk_generate_set((SELECT k FROM 考类表 AS k WHERE k.考类 = kaolei::citext),
                            btrim(coalesce(kaoshiren, ''))::citext);
END
$$;

-- The sets of every examinee of a category, in 考试人 order, each on its own (a failing one
-- keeps its old set and adds -1 to the total). 考生数 examinees, 试题数 the total; no row when
-- refused.
CREATE FUNCTION lanvik_generate_category(session text, kaolei text)
RETURNS TABLE (考生数 integer, 试题数 bigint)
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = lanvik, public, pg_temp SET statement_timeout = '15s' SET lock_timeout = '3s'
SET TimeZone FROM CURRENT AS $$
DECLARE
    category 考类表;
    pool citext[];
    bounds integer[];
    usable boolean;
    who citext;
    people integer := 0;
    items bigint := 0;
BEGIN
    IF NOT lvk_examinee_admin(session) THEN
        RETURN;
    END IF;
    SELECT k.* INTO category FROM 考类表 AS k WHERE k.考类 = kaolei::citext;
    usable := category.考类 IS NOT NULL AND lvk_condition_ok(category.条件串);
    IF usable THEN
        BEGIN
            SELECT x.pool, x.bounds INTO pool, bounds FROM lvk_exam_pool(category) AS x;
        EXCEPTION WHEN OTHERS THEN
            usable := false;
        END;
    END IF;
    FOR who IN SELECT DISTINCT e.考试人 FROM 考生表 AS e WHERE e.考类 = kaolei::citext
                ORDER BY e.考试人 LOOP
        people := people + 1;
        -- A plain call: the pool is handed over as it is, not copied for every examinee.
        IF usable THEN
            items := items + lvk_fill_set(category, who, pool, bounds);
        ELSE
            items := items - 1;
        END IF;
    END LOOP;
    RETURN QUERY SELECT people, items;
END
$$;

-- CollateResult by an examinee administrator. The report; '' refused.
CREATE FUNCTION lanvik_collate(session text, kaolei text, kaoshiren text) RETURNS text
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = lanvik, public, pg_temp SET statement_timeout = '15s' SET lock_timeout = '3s'
SET TimeZone FROM CURRENT AS $$
BEGIN
    IF NOT lvk_examinee_admin(session) THEN
        RETURN '';
    END IF;
    RETURN lvk_collate(kaolei::citext, kaoshiren::citext);
END
$$;

-- RankCategory: 考类排名 1, 2, 3 … by 百分分 descending, then fewer used minutes, ties in row
-- order; every examinee of the category, finished or not. The rows ranked; -1 refused.
CREATE FUNCTION lvk_rank(category citext) RETURNS integer
LANGUAGE plpgsql VOLATILE SET search_path = lanvik, public, pg_temp AS $$
DECLARE
    n integer;
BEGIN
    UPDATE 考生表 AS e SET 考类排名 = o.r
      FROM (SELECT x.主键, row_number() OVER (ORDER BY x.百分分 DESC, x.已用分钟, x.主键) AS r
              FROM 考生表 AS x WHERE x.考类 = category) AS o
     WHERE e.主键 = o.主键;
    GET DIAGNOSTICS n = ROW_COUNT;
    RETURN n;
END
$$;

CREATE FUNCTION lanvik_rank_category(session text, kaolei text) RETURNS integer
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = lanvik, public, pg_temp SET statement_timeout = '15s' SET lock_timeout = '3s'
SET TimeZone FROM CURRENT AS $$
BEGIN
    IF NOT lvk_examinee_admin(session) THEN
        RETURN -1;
    END IF;
    RETURN lvk_rank(kaolei::citext);
END
$$;

-- Collates every examinee of the category (finished or not) and ranks it. The examinees
-- collated; -1 refused.
CREATE FUNCTION lanvik_collate_category(session text, kaolei text) RETURNS integer
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = lanvik, public, pg_temp SET statement_timeout = '15s' SET lock_timeout = '3s'
SET TimeZone FROM CURRENT AS $$
DECLARE
    who citext;
    n integer := 0;
BEGIN
    IF NOT lvk_examinee_admin(session) THEN
        RETURN -1;
    END IF;
    FOR who IN SELECT DISTINCT e.考试人 FROM 考生表 AS e WHERE e.考类 = kaolei::citext LOOP
        PERFORM lvk_collate(kaolei::citext, who);
        n := n + 1;
    END LOOP;
    PERFORM lvk_rank(kaolei::citext);
    RETURN n;
END
$$;

-- Ends the open exams of every category whose closing time has come, with the answers
-- received (an examinee's own calls do it for him too; this catches those who never call
-- again). For examinee administrators; the owner's cron job calls lvk_end_closed_exams().
-- The examinees ended; -1 refused.
CREATE FUNCTION lanvik_end_closed_exams(session text) RETURNS integer
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = lanvik, public, pg_temp SET statement_timeout = '15s' SET lock_timeout = '3s'
SET TimeZone FROM CURRENT AS $$
BEGIN
    IF NOT lvk_examinee_admin(session) THEN
        RETURN -1;
    END IF;
    RETURN lvk_end_closed_exams(NULL);
END
$$;

-- ---------------------------------------------------------------------------------------
-- Help for single examinees during an exam, hand marking and the live monitor. Examinee
-- administrators; every change is written to lanvik_exam_audit with who, when and why.

CREATE FUNCTION lvk_audit(who citext, what text, category citext, examinee citext,
                          itemkey integer, detail text, why text) RETURNS void
LANGUAGE sql VOLATILE SET search_path = lanvik, public, pg_temp AS $$
    INSERT INTO lanvik_exam_audit (用户号, action, 考类, 考试人, item, detail, reason)
    VALUES (who, what, category, examinee, itemkey, coalesce(detail, ''), btrim(coalesce(why, '')))
$$;

-- The examinee administrator of a session, or NULL.
CREATE FUNCTION lvk_examinee_admin_id(session text) RETURNS citext
LANGUAGE sql STABLE SET search_path = lanvik, public, pg_temp AS $$
    SELECT (c).用户号 FROM (SELECT lvk_caller(session) AS c) AS x
     WHERE lvk_may((x.c), 8, ARRAY['Qor', 'Zur', 'Gly'])
$$;

-- Gives one examinee extra minutes (1..600) with a reason: 考试分钟 grows, so the minutes
-- left grow at his next heartbeat or login. 1 done, 0 no such examinee, -3 minutes outside
-- 1..600 or a blank reason, -1 refused.
CREATE FUNCTION lanvik_extend_exam(session text, kaolei text, kaoshiren text, minutes integer,
                                   reason text) RETURNS integer
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = lanvik, public, pg_temp SET statement_timeout = '15s' SET lock_timeout = '3s'
SET TimeZone FROM CURRENT AS $$
DECLARE
    who citext := lvk_examinee_admin_id(session);
BEGIN
    IF who IS NULL THEN
        RETURN -1;
    END IF;
    IF minutes IS NULL OR minutes NOT BETWEEN 1 AND 600 OR btrim(coalesce(reason, '')) = '' THEN
        RETURN -3;
    END IF;
    UPDATE 考生表 AS e SET 考试分钟 = coalesce(e.考试分钟, 0) + minutes
     WHERE e.考类 = kaolei::citext AND e.考试人 = kaoshiren::citext;
    IF NOT FOUND THEN
        RETURN 0;
    END IF;
    PERFORM lvk_audit(who, '延长时间', kaolei::citext, kaoshiren::citext, NULL,
                      '+' || minutes || ' 分钟', reason);
    RETURN 1;
END
$$;

-- Reopens a submitted exam with a reason: 考毕否 0, his answers kept, the clock counting
-- again from his next heartbeat. 1 done, 0 no submitted examinee of that name, -3 a blank
-- reason, -1 refused.
CREATE FUNCTION lanvik_reopen_exam(session text, kaolei text, kaoshiren text, reason text)
RETURNS integer
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = lanvik, public, pg_temp SET statement_timeout = '15s' SET lock_timeout = '3s'
SET TimeZone FROM CURRENT AS $$
DECLARE
    who citext := lvk_examinee_admin_id(session);
BEGIN
    IF who IS NULL THEN
        RETURN -1;
    END IF;
    IF btrim(coalesce(reason, '')) = '' THEN
        RETURN -3;
    END IF;
    UPDATE 考生表 AS e SET 考毕否 = 0, 心跳时间 = NULL
     WHERE e.考类 = kaolei::citext AND e.考试人 = kaoshiren::citext AND coalesce(e.考毕否, 0) > 0;
    IF NOT FOUND THEN
        RETURN 0;
    END IF;
    PERFORM lvk_audit(who, '重开考试', kaolei::citext, kaoshiren::citext, NULL, '', reason);
    RETURN 1;
END
$$;

-- Resets an examinee's set with a reason: the same items, every answer, score and hand mark
-- cleared; he is not started again (no logins, no minutes used, not ranked). 1 done, 0 no
-- such examinee, -3 a blank reason, -1 refused.
CREATE FUNCTION lanvik_reset_exam(session text, kaolei text, kaoshiren text, reason text)
RETURNS integer
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = lanvik, public, pg_temp SET statement_timeout = '15s' SET lock_timeout = '3s'
SET TimeZone FROM CURRENT AS $$
DECLARE
    who citext := lvk_examinee_admin_id(session);
    n integer;
BEGIN
    IF who IS NULL THEN
        RETURN -1;
    END IF;
    IF btrim(coalesce(reason, '')) = '' THEN
        RETURN -3;
    END IF;
    UPDATE 考生表 AS e
       SET 考毕否 = 0, 百分分 = 0, 登录次数 = 0, 已用分钟 = 0, 用时秒 = 0, 心跳时间 = NULL,
           考试日 = '2010-01-01', 考类排名 = 990000, 总对数 = 0, 知识对数 = 0, 判断对数 = 0,
           单选对数 = 0, 多选对数 = 0, 填空对数 = 0, 解答对数 = 0
     WHERE e.考类 = kaolei::citext AND e.考试人 = kaoshiren::citext;
    IF NOT FOUND THEN
        RETURN 0;
    END IF;
    UPDATE 考题库 AS i
       SET 考试回答 = '', 考试得分 = 0, 标记人 = '', 附加 = '', 考试时间 = '2010-01-01',
           阅卷人 = NULL, 阅卷时间 = NULL
     WHERE i.考类 = kaolei::citext AND i.考试人 = kaoshiren::citext;
    GET DIAGNOSTICS n = ROW_COUNT;
    PERFORM lvk_audit(who, '重置试题集', kaolei::citext, kaoshiren::citext, NULL,
                      n || ' 道试题的回答已清除', reason);
    RETURN 1;
END
$$;

-- The fill-in (14) and written-answer (15) items of a category for marking by hand, with the
-- examinee's answer and the stored one, by examinee and position.
CREATE FUNCTION lanvik_marking_list(session text, kaolei text)
RETURNS TABLE (主键 integer, 考试人 citext, 顺序号 integer, 发表号 citext, 性质 citext,
               问题 text, 正确答案 text, 考试回答 text, 得分数 real, 考试得分 real,
               阅卷人 citext, 阅卷时间 timestamp)
LANGUAGE sql STABLE SECURITY DEFINER
SET search_path = lanvik, public, pg_temp SET statement_timeout = '15s' SET lock_timeout = '3s'
SET TimeZone FROM CURRENT AS $$
    SELECT i.主键, i.考试人, i.顺序号, i.发表号, i.性质, coalesce(nullif(q.问TXT, ''), q.问题, ''), i.正确答案,
           i.考试回答, i.得分数, i.考试得分, i.阅卷人, i.阅卷时间::timestamp
      FROM 考题库 AS i LEFT JOIN 总题库 AS q ON q.发表号 = i.发表号
     WHERE lvk_examinee_admin(session) AND i.考类 = kaolei::citext
       AND lanvik.abs(i.性质) IN (14, 15)
     ORDER BY i.考试人, i.顺序号, i.主键
$$;

-- Marks one fill-in or written-answer item by hand: 考试得分 = score (0..its points, two
-- decimals); collation counts it right with its full points. The reason may be blank.
-- 1 marked, 0 no such item of type 14/15, -3 a score outside 0..its points, -1 refused.
CREATE FUNCTION lanvik_mark_item(session text, itemkey integer, score real, reason text)
RETURNS integer
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = lanvik, public, pg_temp SET statement_timeout = '15s' SET lock_timeout = '3s'
SET TimeZone FROM CURRENT AS $$
DECLARE
    who citext := lvk_examinee_admin_id(session);
    item 考题库%ROWTYPE;
    given real := round(score::numeric, 2)::real;
BEGIN
    IF who IS NULL THEN
        RETURN -1;
    END IF;
    SELECT * INTO item FROM 考题库 AS i
     WHERE i.主键 = itemkey AND lanvik.abs(i.性质) IN (14, 15) FOR UPDATE;
    IF NOT FOUND THEN
        RETURN 0;
    END IF;
    IF given IS NULL OR given < 0 OR given > coalesce(item.得分数, 0) THEN
        RETURN -3;
    END IF;
    UPDATE 考题库 AS i SET 考试得分 = given, 阅卷人 = who, 阅卷时间 = now() WHERE i.主键 = itemkey;
    PERFORM lvk_audit(who, '人工阅卷', item.考类, item.考试人, itemkey,
                      '第 ' || item.顺序号 || ' 题：' || to_char(coalesce(item.考试得分, 0), 'FM99990.00')
                      || ' → ' || to_char(given, 'FM99990.00') || ' 分', reason);
    RETURN 1;
END
$$;

-- The audit trail of a category, or of one examinee when kaoshiren is given, oldest first.
CREATE FUNCTION lanvik_exam_audit_list(session text, kaolei text, kaoshiren text DEFAULT NULL)
RETURNS TABLE (时间 timestamp, 用户号 citext, 操作 text, 考类 citext, 考试人 citext,
               题主键 integer, 内容 text, 原因 text)
LANGUAGE sql STABLE SECURITY DEFINER
SET search_path = lanvik, public, pg_temp SET statement_timeout = '15s' SET lock_timeout = '3s'
SET TimeZone FROM CURRENT AS $$
    SELECT a.at::timestamp(0), a.用户号, a.action, a.考类, a.考试人, a.item, a.detail, a.reason
      FROM lanvik_exam_audit AS a
     WHERE lvk_examinee_admin(session) AND a.考类 = kaolei::citext
       AND (coalesce(kaoshiren, '') = '' OR a.考试人 = kaoshiren::citext)
     ORDER BY a.at, a.id
$$;

-- The live monitor of a category, one row per examinee row: 在线 while a live exam session
-- of his is open (a heartbeat, or the login, within heartbeat_gap_seconds) and he has not
-- submitted; the minutes left, the last heartbeat and the items answered.
CREATE FUNCTION lanvik_exam_monitor(session text, kaolei text)
RETURNS TABLE (主键 integer, 考试人 citext, 姓名 text, 在线 boolean, 考毕否 integer,
               剩余分钟 integer, 心跳时间 timestamp, 已答题数 integer, 总题数 integer)
LANGUAGE sql STABLE SECURITY DEFINER
SET search_path = lanvik, public, pg_temp SET statement_timeout = '15s' SET lock_timeout = '3s'
SET TimeZone FROM CURRENT AS $$
    SELECT e.主键, e.考试人, e.姓名,
           coalesce(e.考毕否, 0) = 0 AND EXISTS (
               SELECT 1 FROM lanvik_sessions AS s
                WHERE s.kind = 'exam' AND s.考类 = e.考类 AND s.考试人 = e.考试人
                  AND s.replaced IS NULL AND s.expires > now()
                  AND greatest(s.created, e.心跳时间)
                      >= now() - make_interval(secs => lvk_setting('heartbeat_gap_seconds'))),
           coalesce(e.考毕否, 0),
           greatest(coalesce(e.考试分钟, 0) - coalesce(e.已用分钟, 0), 0),
           e.心跳时间::timestamp(0),
           (SELECT count(*)::integer FROM 考题库 AS i
             WHERE i.考类 = e.考类 AND i.考试人 = e.考试人 AND coalesce(i.考试回答, '') <> ''),
           e.总题数
      FROM 考生表 AS e
     WHERE lvk_examinee_admin(session) AND e.考类 = kaolei::citext
     ORDER BY e.考试人, e.主键
$$;

-- ---------------------------------------------------------------------------------------
-- Who may call what.

-- The condition and console runners belong to their restricted roles (which need CREATE on
-- the schema only for the moment of the hand-over).
GRANT CREATE ON SCHEMA lanvik TO lanvik_condition, lanvik_console;
ALTER FUNCTION lvk_condition_count(text) OWNER TO lanvik_condition;
ALTER FUNCTION lvk_condition_ids(text, citext[]) OWNER TO lanvik_condition;
ALTER FUNCTION lvk_console_run(text) OWNER TO lanvik_console;
REVOKE CREATE ON SCHEMA lanvik FROM lanvik_condition, lanvik_console;

-- Nobody but the owner may call a function, except: the helpers the program's statements and
-- the conditions use (everyone), and the API (the client role): readvb6sqlversion, the three
-- paper procedures and every lanvik_ function but the password internals and
-- lanvik_add_user.
DO $$
DECLARE
    f record;
BEGIN
    FOR f IN SELECT p.oid::regprocedure AS signature, p.proname AS name
               FROM pg_proc AS p JOIN pg_namespace AS n ON n.oid = p.pronamespace
              WHERE n.nspname = 'lanvik'
                AND NOT EXISTS (SELECT 1 FROM pg_depend AS d
                                 WHERE d.classid = 'pg_proc'::regclass AND d.objid = p.oid
                                   AND d.deptype = 'e') LOOP
        EXECUTE format('REVOKE ALL ON FUNCTION %s FROM PUBLIC, lanvik_client', f.signature);
        IF f.name IN ('abs', 'newid', 'rnd') THEN
            EXECUTE format('GRANT EXECUTE ON FUNCTION %s TO PUBLIC', f.signature);
        ELSIF f.name IN ('readvb6sqlversion', 'shangchuan_shijuan', 'tongji_shijuan', 'xiazai_shijuan')
              OR (f.name LIKE 'lanvik\_%' AND f.name NOT IN ('lanvik_hash', 'lanvik_password_ok',
                                                              'lanvik_password_valid',
                                                              'lanvik_add_user')) THEN
            EXECUTE format('GRANT EXECUTE ON FUNCTION %s TO lanvik_client', f.signature);
        END IF;
    END LOOP;
END
$$;
GRANT EXECUTE ON FUNCTION lvk_condition_count(text), lvk_condition_ids(text, citext[]),
                          lvk_console_run(text) TO lanvik_owner;
