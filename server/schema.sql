-- Server question bank QorTiKu100: the shared tables, the exam tables, their indexes and the
-- client role's table grants.
--
-- Run as the owner role (lanvik_owner, the database owner) after roles.sql, inside the
-- database. Plain SQL without psql commands, safe to run again on an existing database.
--
-- Every name is written unquoted: the server folds names to lower case (选A is stored as
-- 选a, 软件ID as 软件id), which is also what the client's statements fold to. Identifier and
-- code columns are citext so that 'zur' finds 'Zur'. Long columns come last in each table.

CREATE SCHEMA IF NOT EXISTS lanvik;
CREATE EXTENSION IF NOT EXISTS citext WITH SCHEMA lanvik;
CREATE EXTENSION IF NOT EXISTS pgcrypto WITH SCHEMA lanvik;

SET search_path = lanvik, public;

-- Every session of this database finds our tables without naming the schema.
DO $$
BEGIN
    EXECUTE format('ALTER DATABASE %I SET search_path = lanvik, public', current_database());
END
$$;

-- Questions.
CREATE TABLE IF NOT EXISTS 总题库 (
    发表号 citext NOT NULL PRIMARY KEY,
    试卷号 citext DEFAULT '',
    排序 integer DEFAULT 0,
    用户号 citext DEFAULT '',
    表情号 integer DEFAULT 100,
    信誉度 smallint DEFAULT 1,
    发表日期 timestamp DEFAULT '2010-01-01',
    修改日期 timestamp DEFAULT '2010-01-01',
    位置 citext DEFAULT '',
    阶段 citext DEFAULT '',
    类别 citext DEFAULT '',
    性质 citext DEFAULT '',
    难度 citext DEFAULT '',
    近关联 text DEFAULT '',
    答案 text DEFAULT '',
    图片 text DEFAULT '',
    图片2 text DEFAULT '',
    答题秒数 integer DEFAULT 60,
    修改数 integer DEFAULT 0,
    答题数 integer DEFAULT 0,
    答对数 integer DEFAULT 0,
    得分数 real DEFAULT 1,
    上传数 integer DEFAULT 0,
    下载数 integer DEFAULT 0,
    评价数 integer DEFAULT 0,
    评价分 double precision DEFAULT 0,
    报错人 text DEFAULT '',
    审核员 text DEFAULT '',
    审核日期 timestamp DEFAULT '2010-01-01',
    评金员 text DEFAULT '',
    虚拟金 double precision DEFAULT 0,
    随机数 real DEFAULT 0,
    报错信息 text DEFAULT '',
    问TXT text DEFAULT '',
    问题 text DEFAULT '',
    选A text DEFAULT '',
    选B text DEFAULT '',
    选C text DEFAULT '',
    选D text DEFAULT '',
    选E text DEFAULT '',
    解答 text DEFAULT '',
    位图 bytea,
    位图2 bytea
);
-- A paper's questions (download, recount, delete) and the exam-set conditions, which
-- mostly filter by type and the classification codes.
CREATE INDEX IF NOT EXISTS 总题库_试卷 ON 总题库 (试卷号, 排序, 发表号);
CREATE INDEX IF NOT EXISTS 总题库_用户号 ON 总题库 (用户号);
CREATE INDEX IF NOT EXISTS 总题库_性质 ON 总题库 (性质);
CREATE INDEX IF NOT EXISTS 总题库_位置 ON 总题库 (位置);
CREATE INDEX IF NOT EXISTS 总题库_阶段 ON 总题库 (阶段);
CREATE INDEX IF NOT EXISTS 总题库_类别 ON 总题库 (类别);
CREATE INDEX IF NOT EXISTS 总题库_难度 ON 总题库 (难度);

-- Papers.
CREATE TABLE IF NOT EXISTS 试卷库 (
    编号 citext NOT NULL PRIMARY KEY,
    名称 text DEFAULT '',
    排序 integer DEFAULT 0,
    用户号 citext DEFAULT '',
    父关联 citext DEFAULT '',
    位置 citext DEFAULT '',
    阶段 citext DEFAULT '',
    类别 citext DEFAULT '',
    性质 citext DEFAULT '',
    难度 citext DEFAULT '',
    位关联 text DEFAULT '',
    总题数 integer DEFAULT 0,
    知识题数 integer DEFAULT 0,
    判断题数 integer DEFAULT 0,
    单选题数 integer DEFAULT 0,
    多选题数 integer DEFAULT 0,
    填空题数 integer DEFAULT 0,
    解答题数 integer DEFAULT 0,
    未审题数 integer DEFAULT 0,
    图片题数 integer DEFAULT 0,
    修改否 integer DEFAULT 1,
    信誉度 smallint DEFAULT 1,
    虚拟金 smallint DEFAULT 0,
    上传数 integer DEFAULT 0,
    下载数 integer DEFAULT 0,
    新建日期 timestamp DEFAULT '2010-01-01',
    修改日期 timestamp DEFAULT '2010-01-01',
    审核员 text DEFAULT '',
    审核日期 timestamp,
    总分钟数 integer DEFAULT 0,
    总得分数 real DEFAULT 0,
    备注 text DEFAULT ''
);
CREATE INDEX IF NOT EXISTS 试卷库_排序 ON 试卷库 (排序);
CREATE INDEX IF NOT EXISTS 试卷库_用户号 ON 试卷库 (用户号);
CREATE INDEX IF NOT EXISTS 试卷库_类别 ON 试卷库 (类别);

-- Users. 密码 holds a bcrypt hash that only the account functions read; the client role
-- cannot select it.
CREATE TABLE IF NOT EXISTS 用户表 (
    用户号 citext NOT NULL PRIMARY KEY,
    密码 text DEFAULT '',
    信誉度 smallint DEFAULT 1,
    位关联 text DEFAULT '',
    位置 citext DEFAULT '',
    阶段 citext DEFAULT '',
    类别 citext DEFAULT '',
    性质 citext DEFAULT '',
    难度 citext DEFAULT '',
    排序 integer DEFAULT 0,
    考题数 integer DEFAULT 100,
    考试分钟 integer DEFAULT 90,
    已用分钟 integer DEFAULT 0,
    背景色 smallint DEFAULT 1,
    试卷号 citext DEFAULT '',
    总题号 citext DEFAULT '',
    考题号 text DEFAULT '',
    得分选项 real DEFAULT 0.5,
    判断题数 integer DEFAULT 0,
    单选题数 integer DEFAULT 0,
    多选题数 integer DEFAULT 0,
    填空题数 integer DEFAULT 0,
    解答题数 integer DEFAULT 0,
    判断得分 real DEFAULT 1,
    单选得分 real DEFAULT 1,
    多选得分 real DEFAULT 2,
    填空得分 real DEFAULT 2,
    解答得分 real DEFAULT 5,
    得分来源 integer DEFAULT 0,
    知识选项 integer DEFAULT 0,
    附加选项 integer DEFAULT 0,
    身份 text DEFAULT '',
    远程否 integer DEFAULT 0,
    资金数 double precision DEFAULT 0,
    虚拟金 double precision DEFAULT 0,
    积分数 double precision DEFAULT 0,
    下载数 integer DEFAULT 0,
    上传数 integer DEFAULT 0,
    姓名 text DEFAULT '',
    性别 text DEFAULT '',
    身份证 text DEFAULT '',
    QQ号 text DEFAULT '',
    邮件 text DEFAULT '',
    电话 text DEFAULT '',
    邮编 text DEFAULT '',
    地址 text DEFAULT '',
    开户行 text DEFAULT '',
    账号 text DEFAULT '',
    说明 text DEFAULT '',
    加入日期 timestamp DEFAULT '2010-01-01',
    修改日期 timestamp DEFAULT '2010-01-01',
    登录日期 timestamp DEFAULT '2010-01-01'
);

-- Version and parameters; one row per software, 'QorTiKu100'.
CREATE TABLE IF NOT EXISTS 版本表 (
    软件ID citext NOT NULL PRIMARY KEY,
    软件名称 text DEFAULT '',
    软件显示 text DEFAULT '',
    英文名称 text DEFAULT '',
    英文显示 text DEFAULT '',
    版权人 text DEFAULT '',
    下载次数 integer DEFAULT 0,
    新版号 real DEFAULT 1.0,
    新版日期 timestamp DEFAULT '2010-01-01',
    新版说明 text DEFAULT '',
    原版号 real DEFAULT 1.0,
    原版日期 timestamp DEFAULT '2010-01-01',
    原版说明 text DEFAULT '',
    SQL数据库 text DEFAULT '',
    Sql串地址 text DEFAULT '',
    链接域名 text DEFAULT '',
    链接页面 text DEFAULT '',
    升级地址 text DEFAULT '',
    备注 text DEFAULT '',
    本机分钟 integer DEFAULT 0,
    本机计数 integer DEFAULT 0,
    初用人 text DEFAULT '',
    初用日期 timestamp DEFAULT '2010-01-01',
    前次人 text DEFAULT '',
    前次日期 timestamp DEFAULT '2010-01-01',
    本次人 text DEFAULT '',
    本次日期 timestamp DEFAULT '2010-01-01',
    格式串 text DEFAULT ''
);

-- The five list tables. 用否 is boolean because the lists are selected with "用否 = true".
CREATE TABLE IF NOT EXISTS 列位置 (
    编号 citext NOT NULL PRIMARY KEY,
    名称 text DEFAULT '',
    英文名 text DEFAULT '',
    排序 integer DEFAULT 0,
    用否 boolean DEFAULT true,
    用户号 citext DEFAULT '',
    父关联 citext DEFAULT '',
    父计数 integer DEFAULT 0,
    平计数 integer DEFAULT 0,
    子计数 integer DEFAULT 0,
    释义 text DEFAULT ''
);
CREATE TABLE IF NOT EXISTS 列阶段 (LIKE 列位置 INCLUDING ALL);
CREATE TABLE IF NOT EXISTS 列类别 (LIKE 列位置 INCLUDING ALL);
CREATE TABLE IF NOT EXISTS 列难度 (LIKE 列位置 INCLUDING ALL);
CREATE TABLE IF NOT EXISTS 列性质 (
    编号 citext NOT NULL PRIMARY KEY,
    名称 text DEFAULT '',
    英文名 text DEFAULT '',
    排序 integer DEFAULT 0,
    用否 boolean DEFAULT true,
    用户号 citext DEFAULT '',
    父关联 citext DEFAULT '',
    父计数 integer DEFAULT 0,
    平计数 integer DEFAULT 0,
    子计数 integer DEFAULT 0,
    得分 real DEFAULT 1,
    释义 text DEFAULT ''
);

-- Exam categories.
CREATE TABLE IF NOT EXISTS 考类表 (
    考类 citext NOT NULL PRIMARY KEY,
    单位 text DEFAULT '',
    选择串 text DEFAULT '',
    条件串 text DEFAULT '',
    排序串 text DEFAULT '',
    说明 text DEFAULT '',
    总题数 integer DEFAULT 60,
    知识题数 integer DEFAULT 0,
    判断题数 integer DEFAULT 10,
    单选题数 integer DEFAULT 20,
    多选题数 integer DEFAULT 15,
    填空题数 integer DEFAULT 10,
    解答题数 integer DEFAULT 5,
    知识题分 real DEFAULT 0.5,
    判断题分 real DEFAULT 1,
    单选题分 real DEFAULT 1,
    多选题分 real DEFAULT 2,
    多选半分 real DEFAULT 0.5,
    填空题分 real DEFAULT 2,
    解答题分 real DEFAULT 5,
    设置日 timestamp DEFAULT date_trunc('day', localtimestamp),
    有效日 timestamp DEFAULT date_trunc('day', localtimestamp) + interval '20 days',
    现用否 integer DEFAULT 1,
    总分钟数 integer DEFAULT 90
);

-- Examinees: one row per examinee and category. The pair is not unique on purpose: the
-- login window reports duplicates rather than the server refusing them.
CREATE TABLE IF NOT EXISTS 考生表 (
    主键 integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    考类 citext DEFAULT '',
    考试人 citext DEFAULT '',
    密码 text DEFAULT '',
    姓名 text DEFAULT '',
    部门 text DEFAULT '',
    电话 text DEFAULT '',
    设置日 timestamp DEFAULT '2010-01-01',
    考试日 timestamp DEFAULT '2010-01-01',
    有效日 timestamp DEFAULT '2010-01-01',
    考毕否 integer DEFAULT 0,
    百分分 real DEFAULT 0,
    总题分 real DEFAULT 0,
    登录次数 integer DEFAULT 0,
    考试分钟 integer DEFAULT 90,
    已用分钟 integer DEFAULT 0,
    考类排名 integer DEFAULT 990000,
    知识题数 integer DEFAULT 0,
    知识对数 integer DEFAULT 0,
    判断题数 integer DEFAULT 0,
    判断对数 integer DEFAULT 0,
    单选题数 integer DEFAULT 0,
    单选对数 integer DEFAULT 0,
    多选题数 integer DEFAULT 0,
    多选对数 integer DEFAULT 0,
    填空题数 integer DEFAULT 0,
    填空对数 integer DEFAULT 0,
    解答题数 integer DEFAULT 0,
    解答对数 integer DEFAULT 0,
    总题数 integer DEFAULT 0,
    总对数 integer DEFAULT 0
);
CREATE INDEX IF NOT EXISTS 考生表_考试人 ON 考生表 (考类, 考试人);
CREATE INDEX IF NOT EXISTS 考生表_成绩 ON 考生表 (考类, 百分分 DESC, 已用分钟);
CREATE INDEX IF NOT EXISTS 考生表_排名 ON 考生表 (考类, 考类排名, 已用分钟);

-- Exam items of every examinee of every category.
CREATE TABLE IF NOT EXISTS 考题库 (
    主键 integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    考类 citext DEFAULT '无',
    顺序号 integer DEFAULT 0,
    考试人 citext DEFAULT '',
    发表号 citext DEFAULT '',
    性质 citext DEFAULT '',
    正确答案 text DEFAULT '',
    考试回答 text DEFAULT '',
    答题秒数 integer DEFAULT 60,
    得分数 real DEFAULT 0,
    考试得分 real DEFAULT 0,
    考试时间 timestamp DEFAULT '2010-01-01',
    标记人 text DEFAULT '',
    附加 text DEFAULT ''
);
CREATE INDEX IF NOT EXISTS 考题库_考试人 ON 考题库 (考类, 考试人, 顺序号);

-- Server-side bookkeeping of the API functions (functions.sql); no client reads these.

-- Extra examinee columns: the exam clock counted from heartbeats. 用时秒 holds the seconds of
-- the minute being counted, 心跳时间 the last heartbeat (NULL while the window is closed).
ALTER TABLE 考生表 ADD COLUMN IF NOT EXISTS 用时秒 double precision DEFAULT 0;
ALTER TABLE 考生表 ADD COLUMN IF NOT EXISTS 心跳时间 timestamptz;

-- The scheduled window of a category, in the server's local time: before 开考时间 and from
-- 结考时间 on the category is not offered, its examinees cannot log in and answers are
-- refused; 结考时间 ends its open exams with the answers received. NULL: no bound.
ALTER TABLE 考类表 ADD COLUMN IF NOT EXISTS 开考时间 timestamp;
ALTER TABLE 考类表 ADD COLUMN IF NOT EXISTS 结考时间 timestamp;

-- Examinee passwords are bcrypt hashes; '' means none is set (the examinee logs in with an
-- empty password). Rows written before hashing are hashed here once.
UPDATE 考生表 SET 密码 = crypt(密码, gen_salt('bf', 6))
 WHERE coalesce(密码, '') <> '' AND 密码 NOT LIKE '$2_$%';

-- An examinee row as the API hands it out: whether a password is set, never the hash.
CREATE OR REPLACE VIEW lvk_examinees AS
    SELECT 主键, 考类, 考试人, coalesce(密码, '') <> '' AS 有密码, 姓名, 部门, 电话, 设置日, 考试日,
           有效日, 考毕否, 百分分, 总题分, 登录次数, 考试分钟, 已用分钟, 考类排名, 知识题数, 知识对数,
           判断题数, 判断对数, 单选题数, 单选对数, 多选题数, 多选对数, 填空题数, 填空对数, 解答题数,
           解答对数, 总题数, 总对数
      FROM 考生表;

-- Tunables that callers cannot change for themselves (a session setting could be).
CREATE TABLE IF NOT EXISTS lanvik_settings (
    name text PRIMARY KEY,
    value text NOT NULL
);
INSERT INTO lanvik_settings (name, value) VALUES
    ('session_hours', '12'),
    ('exam_session_hours', '12'),
    ('throttle_free_failures', '5'),
    ('throttle_max_seconds', '300'),
    ('heartbeat_gap_seconds', '120')
ON CONFLICT (name) DO NOTHING;

-- Sessions of user logins (kind 'user', 用户号) and examinee logins (kind 'exam', 考类 and
-- 考试人). Only the SHA-256 of the token is stored.
CREATE TABLE IF NOT EXISTS lanvik_sessions (
    token_hash bytea PRIMARY KEY,
    kind text NOT NULL CHECK (kind IN ('user', 'exam')),
    用户号 citext,
    考类 citext,
    考试人 citext,
    created timestamptz NOT NULL DEFAULT now(),
    expires timestamptz NOT NULL
);
CREATE INDEX IF NOT EXISTS lanvik_sessions_expires ON lanvik_sessions (expires);

-- Failed logins per account: kind 'user' with the user id, kind 'exam' with 考类 || U+001F ||
-- 考试人. After a few free failures every further try waits a growing delay.
CREATE TABLE IF NOT EXISTS lanvik_login_failures (
    kind text NOT NULL,
    account citext NOT NULL,
    failures integer NOT NULL DEFAULT 0,
    last_failure timestamptz NOT NULL DEFAULT now(),
    PRIMARY KEY (kind, account)
);

-- Downloads booked by xiazai_shijuan: a priced paper's questions are readable by who paid.
CREATE TABLE IF NOT EXISTS lanvik_downloads (
    用户号 citext NOT NULL,
    编号 citext NOT NULL,
    booked timestamptz NOT NULL DEFAULT now(),
    PRIMARY KEY (用户号, 编号)
);

-- Question numbers reserved by an uploader before the question itself arrives.
CREATE TABLE IF NOT EXISTS lanvik_question_numbers (
    发表号 citext PRIMARY KEY,
    用户号 citext NOT NULL,
    试卷号 citext NOT NULL,
    reserved timestamptz NOT NULL DEFAULT now()
);

-- Staged uploads: the questions of one paper arrive one by one under an upload id and replace
-- the paper's server questions in one transaction at the end.
CREATE TABLE IF NOT EXISTS lanvik_uploads (
    upload_id uuid PRIMARY KEY,
    用户号 citext NOT NULL,
    试卷号 citext NOT NULL,
    started timestamptz NOT NULL DEFAULT now()
);
CREATE TABLE IF NOT EXISTS lanvik_upload_items (
    upload_id uuid NOT NULL REFERENCES lanvik_uploads ON DELETE CASCADE,
    发表号 citext NOT NULL,
    item 总题库 NOT NULL,
    PRIMARY KEY (upload_id, 发表号)
);

-- No trigger on 总题库 any more: numbers are reserved through lanvik_reserve_question.
DROP TRIGGER IF EXISTS 总题库_skip_taken ON 总题库;
DROP FUNCTION IF EXISTS 总题库_skip_taken();

-- An exam session ended by a newer login of the same examinee: its calls are refused with
-- SQLSTATE LV410 from then on (one examinee, one exam window).
ALTER TABLE lanvik_sessions ADD COLUMN IF NOT EXISTS replaced timestamptz;
CREATE INDEX IF NOT EXISTS lanvik_sessions_examinee ON lanvik_sessions (考类, 考试人) WHERE kind = 'exam';

-- Written and fill-in items marked by hand: who set 考试得分 and when (NULL: the server's
-- exact comparison scored it).
ALTER TABLE 考题库 ADD COLUMN IF NOT EXISTS 阅卷人 citext;
ALTER TABLE 考题库 ADD COLUMN IF NOT EXISTS 阅卷时间 timestamptz;

-- What administrators did for single examinees during an exam, with who, when and why:
-- extra minutes, a reopened or reset exam, an item marked by hand. Written only by the API
-- functions; nobody changes or deletes a row.
CREATE TABLE IF NOT EXISTS lanvik_exam_audit (
    id bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    at timestamptz NOT NULL DEFAULT now(),
    用户号 citext NOT NULL,
    action text NOT NULL,
    考类 citext NOT NULL,
    考试人 citext NOT NULL,
    item integer,
    detail text NOT NULL DEFAULT '',
    reason text NOT NULL DEFAULT ''
);
CREATE INDEX IF NOT EXISTS lanvik_exam_audit_examinee ON lanvik_exam_audit (考类, 考试人, at);

-- ---------------------------------------------------------------------------------------
-- Roles that run the privileged parts of some functions. Created by roles.sql; owner of no
-- table, unable to log in.
--   lanvik_condition  reads 总题库 only: category conditions run as it, read-only.
--   lanvik_console    the author's SQL console: every table except password hashes and
--                     the bookkeeping tables above.

-- The client role: SELECT on public data, EXECUTE on the API functions (functions.sql), no
-- write right on any table.
DO $$
DECLARE
    t text;
    console_columns text;
BEGIN
    EXECUTE format('REVOKE ALL ON DATABASE %I FROM PUBLIC', current_database());
    EXECUTE format('REVOKE ALL ON DATABASE %I FROM lanvik_client', current_database());
    EXECUTE format('GRANT CONNECT ON DATABASE %I TO lanvik_client', current_database());

    FOR t IN SELECT c.relname FROM pg_class AS c JOIN pg_namespace AS n ON n.oid = c.relnamespace
              WHERE n.nspname = 'lanvik' AND c.relkind IN ('r', 'v', 'S', 'p') LOOP
        EXECUTE format('REVOKE ALL ON lanvik.%I FROM PUBLIC, lanvik_client, lanvik_condition, lanvik_console', t);
    END LOOP;
    FOR t IN SELECT DISTINCT table_name FROM information_schema.column_privileges
              WHERE table_schema = 'lanvik'
                AND grantee IN ('lanvik_client', 'lanvik_condition', 'lanvik_console') LOOP
        EXECUTE format('REVOKE ALL (%s) ON lanvik.%I FROM lanvik_client, lanvik_condition, lanvik_console',
                       (SELECT string_agg(quote_ident(column_name), ', ')
                          FROM information_schema.columns
                         WHERE table_schema = 'lanvik' AND table_name = t), t);
    END LOOP;

    -- The console: every data table; of 用户表 and 考生表 every column but the hash.
    FOR t IN SELECT unnest(ARRAY['用户表', '考生表']) LOOP
        SELECT string_agg(quote_ident(column_name), ', ' ORDER BY ordinal_position)
          INTO console_columns
          FROM information_schema.columns
         WHERE table_schema = 'lanvik' AND table_name = t AND column_name <> '密码';
        EXECUTE format('GRANT SELECT (%1$s), UPDATE (%1$s), INSERT (%1$s) ON lanvik.%2$I TO lanvik_console',
                       console_columns, t);
        EXECUTE format('GRANT DELETE ON lanvik.%I TO lanvik_console', t);
    END LOOP;
END
$$;

REVOKE CREATE ON SCHEMA lanvik FROM PUBLIC;
GRANT USAGE ON SCHEMA lanvik TO lanvik_client, lanvik_condition, lanvik_console;

GRANT SELECT ON 列位置, 列阶段, 列类别, 列性质, 列难度 TO lanvik_client;
-- The columns of the version row that the base-data sync and the probe read.
GRANT SELECT (软件ID, 软件名称, 英文名称, 版权人, 下载次数, 新版号, 新版日期, 新版说明, SQL数据库,
              Sql串地址, 链接域名, 链接页面, 升级地址, 备注, 原版号, 原版日期)
    ON 版本表 TO lanvik_client;

GRANT SELECT ON 总题库 TO lanvik_condition;

GRANT SELECT, INSERT, UPDATE, DELETE ON 总题库, 试卷库, 版本表, 列位置, 列阶段, 列类别, 列性质,
    列难度, 考类表, 考题库 TO lanvik_console;
