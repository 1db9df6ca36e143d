-- Checks of the server functions' result codes and of the client role's rights, against a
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

-- Upload with the counters every call shares.
CREATE FUNCTION pg_temp.upload(who text, pw text, paper text, owner text, total integer,
                               level integer, price integer) RETURNS integer
LANGUAGE sql AS $$
    SELECT shangchuan_shijuan(who, pw, paper, '测试试卷''s', owner, '', '1', '23', '1102', '2',
                              '3', '备注 100%', '', total, 1, 2, 3, 4, 5, 6, 7, 8, true,
                              level, price, 4, 5)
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
    PERFORM lanvik_add_user('Zur', 'ZurPw123', 8);
    PERFORM lanvik_add_user('Gly', 'GlyPw123', 8);
    PERFORM lanvik_add_user('Qor', 'QorPw123', 7);
END
$$;
UPDATE 用户表 SET 积分数 = 41, 虚拟金 = 5 WHERE 用户号 = 't_user3';
UPDATE 用户表 SET 积分数 = 999999999 WHERE 用户号 = 't_max';
UPDATE 用户表 SET 登录日期 = '2026-01-02 08:00:00', 加入日期 = '2025-05-05' WHERE 用户号 = 't_other';

INSERT INTO 考生表 (考类, 考试人, 密码) VALUES ('考类甲', 'ks01', '123456');
INSERT INTO 考生表 (考类, 考试人, 密码) VALUES ('考类甲', 'ks01', '999999');
INSERT INTO 考生表 (考类, 考试人, 密码) VALUES ('考类甲', 'ks02', '');

INSERT INTO 试卷库 (编号, 用户号, 信誉度, 虚拟金) VALUES
    ('x_free', 't_other', 7, 0), ('x_paid', 't_other', 9, 3), ('x_hidden', 't_other', 3, 0),
    ('x_own', 't_user3', 9, 5), ('x_empty', 't_other', 5, 0);
INSERT INTO 试卷库 (编号, 用户号) SELECT 'low_' || i, 't_low' FROM generate_series(1, 10) AS i;

DO $$
BEGIN
    ASSERT lanvik_add_user('t_check', 'Check1pw', 1) = 3, 'lanvik_add_user creates';
    ASSERT lanvik_add_user('T_CHECK', 'Check2pw', 2) = 2, 'lanvik_add_user updates';
    ASSERT (SELECT 密码 LIKE '$2a$08$%' FROM 用户表 WHERE 用户号 = 't_check'),
        'lanvik_add_user stores a bcrypt hash';
    ASSERT (SELECT 信誉度 FROM 用户表 WHERE 用户号 = 't_check') = 2,
        'lanvik_add_user on an existing id (any case) updates it';
    ASSERT (SELECT count(*) FROM 用户表 WHERE 用户号 = 't_check') = 1, 'one account per id';
    ASSERT pg_temp.outcome($q$SELECT lanvik_add_user('t_short', 'abc', 1)$q$) = '22023',
        'lanvik_add_user refuses a short password';
END
$$;

-- ---------------------------------------------------------------------------------------
-- Everything below runs as the program's role.
SET LOCAL ROLE lanvik_client;

-- Helpers the program's statements use.
DO $$
BEGIN
    ASSERT abs('12') = 12 AND abs(' 7 道') = 7 AND abs('-3') = 3, 'abs(text) reads the leading number';
    ASSERT abs('x') = 0 AND abs(''::text) = 0, 'abs(text) of a text without a number is 0';
    ASSERT abs('15'::citext) = 15, 'abs(citext)';
    ASSERT abs(-4) = 4, 'the built-in abs stays';
    ASSERT rnd(1) >= 0 AND rnd(1) < 1 AND rnd() < 1, 'rnd gives [0, 1)';
    ASSERT newid() <> newid(), 'newid is fresh';
END
$$;

-- Version probe.
DO $$
DECLARE
    r record;
BEGIN
    SELECT * INTO r FROM readvb6sqlversion();
    ASSERT r.vervb6 = 1.0 AND r.versql = 1.0, 'readvb6sqlversion reads the version row';
    ASSERT r.sqlnow = localtimestamp(0), 'readvb6sqlversion gives the server clock';
END
$$;

-- Login.
DO $$
DECLARE
    r record;
BEGIN
    ASSERT (SELECT count(*) FROM lanvik_login('t_user3', 'wrong')) = 0, 'a wrong password gets no row';
    ASSERT (SELECT count(*) FROM lanvik_login('t_user3', NULL)) = 0, 'no password gets no row';
    ASSERT (SELECT count(*) FROM lanvik_login('nobody', 'User3pw')) = 0, 'an unknown user gets no row';
    ASSERT (SELECT 积分数 FROM 用户表 WHERE 用户号 = 't_user3') = 41, 'failed logins change nothing';

    SELECT * INTO r FROM lanvik_login('T_USER3', 'User3pw');
    ASSERT r.用户号 = 't_user3', 'the login finds the user in any case';
    ASSERT r.积分数 = 42, 'a login adds a point';
    ASSERT r.登录日期 = '2010-01-01', 'the login returns the previous login date';
    ASSERT r.加入日期 = localtimestamp(0), 'the first login sets the join date';
    ASSERT NOT to_jsonb(r) ? '密码', 'the login row has no password';
    ASSERT (SELECT 登录日期 FROM 用户表 WHERE 用户号 = 't_user3') = localtimestamp(0),
        'the login stores the login date';

    SELECT * INTO r FROM lanvik_login('t_other', 'Other5pw');
    ASSERT r.登录日期 = '2026-01-02 08:00:00', 'a later login returns the previous login date';
    ASSERT r.加入日期 = '2025-05-05', 'a later login keeps the join date';

    SELECT * INTO r FROM lanvik_login('t_max', 'MaxPw1');
    ASSERT r.积分数 = 999999999, 'points stop at 999999999';
END
$$;

-- Password change.
DO $$
BEGIN
    ASSERT lanvik_change_password('nobody', 'User3pw', 'NewPass1') = 0, 'change: no such user';
    ASSERT lanvik_change_password('t_user3', 'wrong', 'NewPass1') = 1, 'change: wrong old password';
    ASSERT lanvik_change_password('t_user3', 'User3pw', 'abc') = -1, 'change: new password too short';
    ASSERT lanvik_change_password('t_user3', 'User3pw', 'NewPass1') = 2, 'change: done';
    ASSERT (SELECT count(*) FROM lanvik_login('t_user3', 'User3pw')) = 0, 'the old password is gone';
    ASSERT (SELECT count(*) FROM lanvik_login('t_user3', 'NewPass1')) = 1, 'the new password logs in';

    ASSERT lanvik_change_password('t_other', 'anything', 'Reset123', 'zur', 'ZurPw123') = 2,
        'Zur of level 8 resets any password';
    ASSERT lanvik_change_password('t_other', 'anything', 'Again123', 'Zur', 'wrong') = 1,
        'a reset needs the resetting user''s own password';
    ASSERT lanvik_change_password('t_other', 'anything', 'Again123', 'Gly', 'GlyPw123') = 1,
        'Gly may not reset';
    ASSERT lanvik_change_password('t_other', 'anything', 'Again123', 'Qor', 'QorPw123') = 1,
        'Qor below level 8 may not reset';
    ASSERT lanvik_change_password('t_other', 'Reset123', 'Again123', 'Gly', 'GlyPw123') = 2,
        'a refused reset still accepts the right old password';
    ASSERT (SELECT count(*) FROM lanvik_login('t_other', 'Again123')) = 1, 'the reset password logs in';
END
$$;

-- Examinee login.
DO $$
BEGIN
    ASSERT lanvik_examinee_login('考类甲', 'ks01', '123456') = 2, 'examinee accepted';
    ASSERT lanvik_examinee_login('考类甲', 'KS01', '123456') = 2, 'examinee id in any case';
    ASSERT lanvik_examinee_login('考类甲', 'ks01', '999999') = 1, 'only the first row counts';
    ASSERT lanvik_examinee_login('考类甲', 'ks01', '') = 1, 'an empty password is wrong';
    ASSERT lanvik_examinee_login('考类甲', 'ks09', '123456') = 0, 'unknown examinee';
    ASSERT lanvik_examinee_login('考类乙', 'ks01', '123456') = 0, 'examinee of another category';
    ASSERT lanvik_examinee_login('考类甲', 'ks02', '') = 2, 'a password not yet given is empty';
    ASSERT lanvik_examinee_login('考类甲', 'ks02', '1') = 1, 'and nothing else';
END
$$;

-- Paper upload.
DO $$
DECLARE
    p record;
BEGIN
    ASSERT pg_temp.upload('t_user3', 'bad', 't_p1', 't_user3', 30, 5, 0) = -1, 'upload: wrong password';
    ASSERT pg_temp.upload('nobody', 'NewPass1', 't_p1', 'nobody', 30, 5, 0) = -1, 'upload: unknown user';
    ASSERT pg_temp.upload('t_user3', 'NewPass1', 't_p1', 't_user3', 19, 5, 0) = 0, 'upload: 19 questions';
    ASSERT pg_temp.upload('t_user3', 'NewPass1', ' ', 't_user3', 30, 5, 0) = 0, 'upload: blank key';
    ASSERT pg_temp.upload('t_user3', 'NewPass1', 't_p2', 't_other', 30, 5, 0) = 1,
        'upload: a paper in another''s name';
    ASSERT NOT EXISTS (SELECT 1 FROM 试卷库 WHERE 编号 IN ('t_p1', 't_p2')), 'refusals write nothing';

    ASSERT pg_temp.upload('t_user3', 'NewPass1', 't_p1', 't_user3', 30, 9, 7) = 3, 'upload: created';
    SELECT * INTO p FROM 试卷库 WHERE 编号 = 't_p1';
    ASSERT p.用户号 = 't_user3' AND p.名称 = '测试试卷''s' AND p.总题数 = 30 AND p.图片题数 = 8,
        'the paper row holds what was sent';
    ASSERT p.信誉度 = 3, 'nobody publishes above his own level';
    ASSERT p.虚拟金 = 0, 'only level 9 sets a price';
    ASSERT p.上传数 = 1 AND p.下载数 = 0 AND p.修改否 = 1, 'server counters of a new paper';
    ASSERT p.新建日期 = localtimestamp(0), 'creation date';

    ASSERT pg_temp.upload('t_user3', 'NewPass1', 'T_P1', 't_user3', 31, 3, 0) = 2, 'upload: updated';
    ASSERT (SELECT 上传数 FROM 试卷库 WHERE 编号 = 't_p1') = 2, 'every upload counts';
    ASSERT (SELECT 上传数 FROM 用户表 WHERE 用户号 = 't_user3') = 2, 'the uploader''s uploads count';
    ASSERT pg_temp.upload('t_other', 'Again123', 't_p1', 't_other', 30, 5, 0) = 1,
        'upload: another owner''s paper';
    ASSERT pg_temp.upload('t_other', 'Again123', 't_p1', 't_user3', 30, 5, 0) = 1,
        'upload: another owner''s paper in his name';

    ASSERT pg_temp.upload('Gly', 'GlyPw123', 't_p1', 't_user3', 30, 9, 9) = 2,
        'upload: level 8 writes another''s paper';
    SELECT * INTO p FROM 试卷库 WHERE 编号 = 't_p1';
    ASSERT p.信誉度 = 8 AND p.虚拟金 = 0 AND p.用户号 = 't_user3', 'level 8: level capped, no price';
    ASSERT pg_temp.upload('t_user3', 'NewPass1', 't_p1', 't_user3', 30, 5, 0) = 1,
        'upload: a paper fixed by review';
    ASSERT pg_temp.upload('Qor', 'QorPw123', 't_p1', 't_user3', 30, 5, 0) = 1,
        'upload: only Zur rewrites a fixed paper';
    UPDATE 用户表 SET 信誉度 = 9 WHERE 用户号 = 'Zur';
    ASSERT pg_temp.upload('Zur', 'ZurPw123', 't_p1', 't_user3', 30, 9, 5) = 2, 'upload: Zur';
    ASSERT (SELECT 虚拟金 FROM 试卷库 WHERE 编号 = 't_p1') = 5, 'level 9 sets the price';

    ASSERT pg_temp.upload('t_low', 'Low1pw', 't_p3', 't_low', 30, 1, 0) = 1, 'upload: quota full';
    ASSERT pg_temp.upload('t_low', 'Low1pw', 'low_1', 't_low', 30, 1, 0) = 2,
        'a full quota still updates';
END
$$;

-- Paper recount.
DO $$
DECLARE
    p record;
BEGIN
    INSERT INTO 总题库 (发表号, 试卷号, 性质, 信誉度, 图片, 图片2) VALUES
        ('t_q00', 't_p1', '0', 7, '', ''), ('t_q01', 't_p1', '1', 3, 'png', ''),
        ('t_q02', 't_p1', '2', 7, '', ''), ('t_q07', 't_p1', '7', 7, '', 'jpg'),
        ('t_q08', 't_p1', '8', 4, '', ''), ('t_q13', 't_p1', '13', 7, ' ', ' '),
        ('t_q14', 't_p1', '14', 7, '', ''), ('t_q15', 't_p1', '15', 7, 'gif', 'gif'),
        ('t_q16', 't_p1', '16', 7, '', ''), ('t_qx', 't_p9', '1', 1, 'png', '');
    ASSERT tongji_shijuan('T_P1') = 9, 'recount returns the total';
    SELECT * INTO p FROM 试卷库 WHERE 编号 = 't_p1';
    ASSERT (p.知识题数, p.判断题数, p.单选题数, p.多选题数, p.填空题数, p.解答题数, p.总题数,
            p.未审题数, p.图片题数) = (1, 1, 2, 2, 1, 1, 9, 2, 3),
        format('recount counters %s', p);
    ASSERT tongji_shijuan('x_empty') = 0, 'recount of a paper without questions';
    ASSERT (SELECT 总题数 + 知识题数 + 图片题数 FROM 试卷库 WHERE 编号 = 'x_empty') = 0, 'zeros';
    ASSERT tongji_shijuan('no_such') = -1, 'recount of a missing paper';
END
$$;

-- Download booking. t_user3 holds 5 U 币.
DO $$
BEGIN
    ASSERT pg_temp.outcome($q$SELECT xiazai_shijuan('t_user3', 'bad', 'x_paid', 0)$q$) = '28P01',
        'download: wrong password';
    ASSERT pg_temp.outcome($q$SELECT xiazai_shijuan('t_user3', 'NewPass1', 'nothing', 0)$q$) = 'P0002',
        'download: no such paper';
    ASSERT pg_temp.outcome($q$SELECT xiazai_shijuan('t_user3', 'NewPass1', 'x_hidden', 0)$q$) = '42501',
        'download: a paper not yet published';
    ASSERT (SELECT 虚拟金 FROM 用户表 WHERE 用户号 = 't_user3') = 5
           AND (SELECT 下载数 FROM 试卷库 WHERE 编号 = 'x_paid') = 0, 'refusals charge nothing';

    ASSERT xiazai_shijuan('Gly', 'GlyPw123', 'x_hidden', 0) = 0, 'a reviewer downloads unpublished papers';
    ASSERT xiazai_shijuan('t_user3', 'NewPass1', 'x_free', 0) = 0, 'a free paper';
    ASSERT (SELECT 下载数 FROM 试卷库 WHERE 编号 = 'x_free') = 1, 'the paper counts the download';
    ASSERT xiazai_shijuan('T_USER3', 'NewPass1', 'X_PAID', 0) = 3, 'a priced paper costs its price';
    ASSERT xiazai_shijuan('t_user3', 'NewPass1', 'x_paid', 1) = 1, 'a re-download costs 1';
    ASSERT (SELECT 虚拟金 FROM 用户表 WHERE 用户号 = 't_user3') = 1, '5 - 3 - 1 left';
    ASSERT pg_temp.outcome($q$SELECT xiazai_shijuan('t_user3', 'NewPass1', 'x_paid', 0)$q$) = 'LV001',
        'download: not enough 虚拟金';
    ASSERT (SELECT 虚拟金 FROM 用户表 WHERE 用户号 = 't_user3') = 1
           AND (SELECT 下载数 FROM 试卷库 WHERE 编号 = 'x_paid') = 2, 'a refused download books nothing';
    ASSERT xiazai_shijuan('t_user3', 'NewPass1', 'x_own', 0) = 0, 'the owner''s own paper is free';
    ASSERT (SELECT 下载数 FROM 用户表 WHERE 用户号 = 't_user3') = 4, 'the user counts his downloads';
END
$$;

-- What the program's role may not do.
DO $$
DECLARE
    statement text;
BEGIN
    FOREACH statement IN ARRAY ARRAY[
        'SELECT 密码 FROM 用户表',
        'SELECT * FROM 用户表',
        $q$UPDATE 用户表 SET 姓名 = 姓名 WHERE 密码 LIKE '$2a$%'$q$,
        $q$UPDATE 用户表 SET 姓名 = 姓名 RETURNING 密码$q$,
        $q$SELECT count(*) FROM 用户表 WHERE 密码 > ''$q$,
        $q$UPDATE 用户表 SET 密码 = 'x' WHERE 用户号 = 't_user3'$q$,
        $q$INSERT INTO 用户表 (用户号) VALUES ('t_new')$q$,
        $q$DELETE FROM 用户表 WHERE 用户号 = 't_user3'$q$,
        $q$INSERT INTO 试卷库 (编号) VALUES ('t_new')$q$,
        $q$INSERT INTO 列位置 (编号) VALUES ('t_new')$q$,
        $q$UPDATE 版本表 SET 软件名称 = 'x'$q$,
        'TRUNCATE 总题库',
        'ALTER TABLE 试卷库 ADD COLUMN extra integer',
        'DROP TABLE 考题库',
        'CREATE INDEX t_idx ON 总题库 (答案)',
        'CREATE TABLE lanvik.t_new (x integer)',
        'CREATE TABLE public.t_new (x integer)',
        'CREATE SCHEMA t_new',
        $q$SELECT lanvik_add_user('t_new', 'Passw0rd', 9)$q$,
        $q$SELECT lanvik_hash('x')$q$,
        $q$SELECT lanvik_password_ok('x', 'y')$q$,
        'CREATE OR REPLACE FUNCTION lanvik.readvb6sqlversion(OUT vervb6 real, OUT versql real, OUT sqlnow timestamp) LANGUAGE sql AS $f$ SELECT 9::real, 9::real, localtimestamp $f$'
    ] LOOP
        ASSERT pg_temp.outcome(statement) IN ('42501', '42P01'),
            format('the client role may not: %s (%s)', statement, pg_temp.outcome(statement));
    END LOOP;
END
$$;

-- The program's own statements, as the dialect layer hands them to the server.
DO $$
BEGIN
    ASSERT pg_temp.affected($q$Insert Into 总题库 ( 试卷号,发表号 ) Values ( 't_p1','t_q_new' )$q$) = 1,
        'reserving a free question number';
    ASSERT pg_temp.affected($q$Insert Into 总题库 ( 试卷号,发表号 ) Values ( 't_p1','T_Q_NEW' )$q$) = 0,
        'reserving a taken number inserts nothing';
    ASSERT pg_temp.affected($q$Update 总题库 Set 信誉度=7,审核日期='2026-12-13',审核员='Gly' where ( 试卷号 = 't_p1')$q$) = 10,
        'review of the questions';
    ASSERT pg_temp.affected($q$Update 试卷库 Set 未审题数=0,信誉度=7,审核日期='2026-12-13',审核员='Gly' where ( 编号 = 't_p1')$q$) = 1,
        'review of the paper';
    ASSERT (SELECT count(*) FROM (Select 选A, 选B, 问TXT, 位图 From 总题库 Where ( 试卷号 = 't_p1' )) AS q) = 10,
        'mixed-case column names fold as created';
    ASSERT (SELECT 用户号 FROM 用户表 Where ( 用户号 = 't_USER3' )) = 't_user3', 'ids ignore case';
    ASSERT pg_temp.affected($q$Update 用户表 Set 姓名 = '张三', 远程否 = -1, 虚拟金 = 2 Where ( 用户号 = 't_user3' )$q$) = 1,
        'the profile window saves';
    ASSERT pg_temp.affected($q$Update 版本表 Set 备注 = 备注, 新版说明 = 新版说明 Where ( 软件ID = 'QorTiKu100' )$q$) = 1,
        'publishing the version row';
    ASSERT (SELECT count(*) FROM (select 软件ID,软件名称,英文名称,版权人,下载次数,新版号,新版日期,新版说明,SQL数据库,SQL串地址,链接域名,链接页面,升级地址,备注 from 版本表 where ( 软件ID='QorTiKu100' ) LIMIT 1) AS v) = 1,
        'the version row is read';
    ASSERT (SELECT count(*) FROM 列性质 WHERE ( 用否 = true )) = 16, 'the type list';
    ASSERT (SELECT count(*) FROM (Select 试卷库.排序 as 排序,试卷库.编号 as 编号,'' as 位置,列阶段.名称 as 阶段,列类别.名称 as 类别,试卷库.审核日期 as 审核日期 from (试卷库 left join 列类别 on 试卷库.类别=列类别.编号) left join 列阶段 on 试卷库.阶段=列阶段.编号 Where ( ( 试卷库.信誉度 > 4 ) and (试卷库.类别 like '11%')) Order by 试卷库.排序 LIMIT 200) AS g) = 1,
        'the download list';

    -- A networked exam from category to ranking.
    ASSERT pg_temp.affected($q$Insert Into 考类表 (考类, 条件串, 有效日) Values ('考类甲', '试卷号 = ''t_p1''', '2099-01-01')$q$) = 1,
        'a new category';
    ASSERT (SELECT count(*) FROM (Select 考类 From 考类表 Where ( 考类 > ' ' And 有效日 > '2026-12-13') Order By 考类 Desc) AS c) = 1,
        'the login list of categories';
    ASSERT pg_temp.affected($q$INSERT INTO 考生表 (考类, 考试人, 密码, 考试日, 有效日, 考毕否, 考类排名, 总题数) Values ('考类甲', 'ks03', '', '2000-01-01', '2099-01-01', 0, 990000, 70)$q$) = 1,
        'a new examinee';
    ASSERT pg_temp.affected($q$INSERT INTO 考题库 ( 考类,考试人,发表号,性质,正确答案,答题秒数,得分数 )  Select '考类甲','ks03',"发表号","性质","答案","答题秒数","得分数"  From "总题库" Where (( 试卷号 = 't_p1' ) And ("性质"='2' or "性质"='7' or "性质"='8')) Order By random() LIMIT 20$q$) = 3,
        'an exam set is drawn';
    ASSERT (SELECT string_agg(发表号::text, ',' ORDER BY Abs(性质), 发表号) FROM 考题库 Where ( 考试人 = 'KS03' and 考类 = '考类甲' )) = 't_q02,t_q07,t_q08',
        'exam items in type order';
    ASSERT pg_temp.affected($q$Update 考生表 Set 考毕否 = 1, 百分分 = '85.5', 已用分钟 = '30' Where ( 考类 = '考类甲' and 考试人 = 'ks03' )$q$) = 1,
        'finishing an exam';
    ASSERT pg_temp.affected($q$Update 考生表 Set 总题数=3,设置日='2026-12-13',考试日='2010-01-01',有效日='2027-01-02',考毕否=0,考类排名=990000 Where ( 考试人 = 'ks03' and 考类 = '考类甲' )$q$) = 1,
        'resetting an examinee';
    ASSERT pg_temp.affected($q$Delete From 考题库 Where ( 考试人 = 'ks03' and 考类 = '考类甲' )$q$) = 3,
        'deleting an exam set';
    ASSERT pg_temp.affected($q$Delete From 考生表 Where ( 考试人 = 'ks03' )$q$) = 1, 'deleting an examinee';
    ASSERT pg_temp.affected($q$Delete From 考类表 Where ( 考类 = '考类甲' )$q$) = 1, 'deleting a category';
END
$$;

RESET ROLE;

-- What only the server sees: hashes, never passwords.
DO $$
BEGIN
    ASSERT NOT EXISTS (SELECT 1 FROM 用户表 WHERE 用户号 LIKE 't\_%' AND 密码 NOT LIKE '$2a$08$%'),
        'every password is stored as a bcrypt hash';
END
$$;

ROLLBACK;
\echo 'ok: server/tests.sql (helpers, version probe, accounts, papers, downloads, client rights)'
