-- Server functions: the helpers the program's statements call (abs of a text, newid, rnd),
-- the program's stored procedures (readvb6sqlversion, shangchuan_shijuan, tongji_shijuan,
-- xiazai_shijuan) and the account functions (lanvik_login, lanvik_change_password,
-- lanvik_examinee_login, lanvik_add_user).
--
-- Run as the owner role after schema.sql. Plain SQL without psql commands, safe to run
-- again. Functions that check a password run as their owner (SECURITY DEFINER) with a fixed
-- search_path; the password hashes never leave the server. The rules these functions
-- decide are written down in server/README.md.

SET search_path = lanvik, public;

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
-- Version probe.

-- The newest client program version (原版号 of the server's version row), the version of the
-- server's base data (新版号 of that row, the value that base-data sync copies into the
-- local row) and the server clock, to the second. 0 and 0 when the row is missing.
CREATE OR REPLACE FUNCTION readvb6sqlversion(OUT vervb6 real, OUT versql real,
                                             OUT sqlnow timestamp)
LANGUAGE sql STABLE SET search_path = lanvik, public, pg_temp AS $$
    SELECT coalesce((SELECT 原版号 FROM 版本表 WHERE 软件ID = 'QorTiKu100'), 0)::real,
           coalesce((SELECT 新版号 FROM 版本表 WHERE 软件ID = 'QorTiKu100'), 0)::real,
           localtimestamp(0)
$$;

-- ---------------------------------------------------------------------------------------
-- Papers.

-- Upload of one paper record. -1 wrong user or password; 0 refused: fewer than 20 questions
-- or a blank 编号; 1 the caller may not write this paper (another owner's, fixed by review,
-- or the caller's paper quota is full); 2 updated; 3 created. Nothing changes unless the
-- result is 2 or 3.
CREATE OR REPLACE FUNCTION shangchuan_shijuan(
    my用户号 text, my密码 text, sj编号 text, sj名称 text, sj用户号 text, sj父关联 text,
    sj位置 text, sj阶段 text, sj类别 text, sj性质 text, sj难度 text, sj备注 text,
    sj位关联 text, sj总题数 integer, sj知识题数 integer, sj判断题数 integer,
    sj单选题数 integer, sj多选题数 integer, sj填空题数 integer, sj解答题数 integer,
    sj未审题数 integer, sj图片题数 integer, sj修改否 boolean, sj信誉度 integer,
    sj虚拟金 integer, sj上传数 bigint, sj下载数 bigint)
RETURNS integer
LANGUAGE plpgsql SECURITY DEFINER SET search_path = lanvik, public, pg_temp AS $$
DECLARE
    caller 用户表%ROWTYPE;
    paper 试卷库%ROWTYPE;
    paper_key citext := btrim(coalesce(sj编号, ''));
    privileged boolean;
    new_owner citext;
    new_level smallint;
    new_price smallint;
BEGIN
    SELECT * INTO caller FROM 用户表 WHERE 用户号 = my用户号::citext;
    IF NOT lanvik_password_ok(caller.密码, my密码) THEN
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

-- Recounts the nine counters of one server paper from its questions, with the same type
-- groups as the local recount. Returns the paper's question count, -1 when there is no
-- such paper.
CREATE OR REPLACE FUNCTION tongji_shijuan(sjid text) RETURNS integer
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
     WHERE p.编号 = sjid::citext
    RETURNING p.总题数 INTO total;
    RETURN coalesce(total, -1);
END
$$;

-- Books a download: checks the user, charges the price from his 虚拟金 (1 for a re-download,
-- xzcs = 1; nothing for a free paper or the owner's own) and counts the download on the
-- paper and the user. Returns the amount charged. A refusal is an error, because the
-- program only learns whether the call went through:
--   28P01 wrong user or password, P0002 no such paper,
--   42501 the paper is not yet published (信誉度 4 or less) and the caller is neither its
--         owner nor a reviewer (level 7 or more),
--   LV001 not enough 虚拟金.
CREATE OR REPLACE FUNCTION xiazai_shijuan(myuser text, mymima text, sjid text, xzcs integer)
RETURNS integer
LANGUAGE plpgsql SECURITY DEFINER SET search_path = lanvik, public, pg_temp AS $$
DECLARE
    caller 用户表%ROWTYPE;
    paper 试卷库%ROWTYPE;
    cost integer;
BEGIN
    SELECT * INTO caller FROM 用户表 WHERE 用户号 = myuser::citext FOR UPDATE;
    IF NOT lanvik_password_ok(caller.密码, mymima) THEN
        RAISE EXCEPTION 'xiazai_shijuan: wrong user or password' USING ERRCODE = 'invalid_password';
    END IF;
    SELECT * INTO paper FROM 试卷库 WHERE 编号 = sjid::citext FOR UPDATE;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'xiazai_shijuan: no paper %', sjid USING ERRCODE = 'no_data_found';
    END IF;
    IF coalesce(paper.信誉度, 0) <= 4 AND coalesce(caller.信誉度, 0) < 7
       AND paper.用户号 IS DISTINCT FROM caller.用户号 THEN
        RAISE EXCEPTION 'xiazai_shijuan: paper % is not published', sjid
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
    RETURN cost;
END
$$;

-- ---------------------------------------------------------------------------------------
-- Accounts.

-- Creates an account or, when it exists, gives it a new password and level. 3 created,
-- 2 updated. For provisioning and administration only: the client role may not call it.
CREATE OR REPLACE FUNCTION lanvik_add_user(userid text, password text, credibility integer DEFAULT 1)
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

-- The login: the user's row without the password hash when userid and password match, no
-- row otherwise (an unknown user and a wrong password are not told apart). A successful
-- login adds one point (up to 999999999), sets 登录日期 to the server clock and, on the
-- account's first login (登录日期 still "never", 2010-01-01 or earlier), 加入日期 too. The
-- returned 登录日期 is the previous login, as the program shows it.
CREATE OR REPLACE FUNCTION lanvik_login(userid text, password text)
RETURNS TABLE (用户号 citext, 信誉度 smallint, 位关联 text, 位置 citext, 阶段 citext,
               类别 citext, 性质 citext, 难度 citext, 排序 integer, 考题数 integer,
               考试分钟 integer, 已用分钟 integer, 背景色 smallint, 试卷号 citext,
               总题号 citext, 考题号 text, 虚拟金 double precision, 积分数 double precision,
               加入日期 timestamp, 登录日期 timestamp)
LANGUAGE plpgsql SECURITY DEFINER SET search_path = lanvik, public, pg_temp AS $$
#variable_conflict use_column
DECLARE
    account lanvik.用户表%ROWTYPE;
    now_ timestamp := localtimestamp(0);
BEGIN
    SELECT * INTO account FROM lanvik.用户表 AS u WHERE u.用户号 = userid::citext FOR UPDATE;
    IF NOT lanvik_password_ok(account.密码, password) THEN
        RETURN;
    END IF;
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
               u.虚拟金, u.积分数, u.加入日期, account.登录日期
          FROM lanvik.用户表 AS u
         WHERE u.用户号 = account.用户号;
END
$$;

-- Password change. 0 no such user; 1 the old password is wrong; 2 changed; -1 the new
-- password does not have 5 to 20 characters. A caller who proves to be "Qor" or "Zur" with
-- level 8 or more on the server (callerid and callerpw) may set any user's password
-- without the old one.
CREATE OR REPLACE FUNCTION lanvik_change_password(userid text, oldpw text, newpw text,
                                                  callerid text DEFAULT NULL,
                                                  callerpw text DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql SECURITY DEFINER SET search_path = lanvik, public, pg_temp AS $$
DECLARE
    account 用户表%ROWTYPE;
    caller 用户表%ROWTYPE;
    may_reset boolean := false;
BEGIN
    SELECT * INTO account FROM 用户表 WHERE 用户号 = userid::citext FOR UPDATE;
    IF NOT FOUND THEN
        RETURN 0;
    END IF;
    IF NOT lanvik_password_valid(newpw) THEN
        RETURN -1;
    END IF;
    IF callerid IS NOT NULL THEN
        SELECT * INTO caller FROM 用户表 WHERE 用户号 = callerid::citext;
        may_reset := caller.用户号 IN ('Qor', 'Zur') AND coalesce(caller.信誉度, 0) >= 8
                     AND lanvik_password_ok(caller.密码, callerpw);
    END IF;
    IF NOT coalesce(may_reset, false) AND NOT lanvik_password_ok(account.密码, oldpw) THEN
        RETURN 1;
    END IF;
    UPDATE 用户表 SET 密码 = lanvik_hash(newpw), 修改日期 = localtimestamp(0)
     WHERE 用户号 = account.用户号;
    RETURN 2;
END
$$;

-- Examinee login check against 考生表 (the first row of the pair, as the login window reads
-- it). 0 no such examinee in that category, 1 wrong password, 2 accepted. The password is
-- compared exactly; an examinee whose password is still empty is accepted with an empty one.
CREATE OR REPLACE FUNCTION lanvik_examinee_login(kaolei text, kaoshiren text, mima text)
RETURNS integer
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = lanvik, public, pg_temp AS $$
DECLARE
    stored text;
BEGIN
    SELECT coalesce(k.密码, '') INTO stored
      FROM 考生表 AS k
     WHERE k.考类 = kaolei::citext AND k.考试人 = kaoshiren::citext
     ORDER BY k.主键
     LIMIT 1;
    IF NOT FOUND THEN
        RETURN 0;
    END IF;
    RETURN CASE WHEN stored = coalesce(mima, '') THEN 2 ELSE 1 END;
END
$$;

-- ---------------------------------------------------------------------------------------
-- Who may call what.

REVOKE ALL ON FUNCTION lanvik_hash(text), lanvik_password_ok(text, text),
                       lanvik_add_user(text, text, integer) FROM PUBLIC;
REVOKE ALL ON FUNCTION readvb6sqlversion(),
                       shangchuan_shijuan(text, text, text, text, text, text, text, text, text,
                                          text, text, text, text, integer, integer, integer,
                                          integer, integer, integer, integer, integer, integer,
                                          boolean, integer, integer, bigint, bigint),
                       tongji_shijuan(text), xiazai_shijuan(text, text, text, integer),
                       lanvik_login(text, text),
                       lanvik_change_password(text, text, text, text, text),
                       lanvik_examinee_login(text, text, text) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION readvb6sqlversion(),
                          shangchuan_shijuan(text, text, text, text, text, text, text, text,
                                             text, text, text, text, text, integer, integer,
                                             integer, integer, integer, integer, integer,
                                             integer, integer, boolean, integer, integer,
                                             bigint, bigint),
                          tongji_shijuan(text), xiazai_shijuan(text, text, text, integer),
                          lanvik_login(text, text),
                          lanvik_change_password(text, text, text, text, text),
                          lanvik_examinee_login(text, text, text) TO lanvik_client;
