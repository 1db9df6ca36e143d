-- Base data and accounts of a new server database: the five list tables, the version row
-- 'QorTiKu100', the administrator account and, on a test server only, the test accounts.
--
-- Run as the owner role after functions.sql. Plain SQL without psql commands, safe to run
-- again: existing rows are kept. Session settings read here (set them beforehand with
-- SELECT set_config('lanvik.<name>', '<value>', false)):
--
--   lanvik.admin_user          administrator account, default Qor (level 9)
--   lanvik.admin_password      its password; when empty no administrator account is made
--   lanvik.sql_primary         版本表.SQL数据库, the primary connection string, scrambled
--   lanvik.sql_fallback        版本表.Sql串地址, the fallback connection string, scrambled
--   lanvik.server_password     版本表.新版说明, the server password, scrambled
--   lanvik.test_accounts       'on' adds the TEST-ONLY accounts below; never on a real server
--
-- The list and version INSERTs are the lines of data/base.sql unchanged (the local base
-- data); they fill temporary tables of the same names, which shadow ours in this session,
-- and are copied from there, because the local files write the yes/no column 用否 as 1.

SET search_path = lanvik, public;

DROP TABLE IF EXISTS pg_temp.列位置, pg_temp.列阶段, pg_temp.列类别, pg_temp.列性质, pg_temp.列难度, pg_temp.版本表;
CREATE TEMP TABLE 列位置 (LIKE lanvik.列位置);
ALTER TABLE pg_temp.列位置 ALTER COLUMN 用否 TYPE integer USING 用否::integer;
CREATE TEMP TABLE 列阶段 (LIKE lanvik.列阶段);
ALTER TABLE pg_temp.列阶段 ALTER COLUMN 用否 TYPE integer USING 用否::integer;
CREATE TEMP TABLE 列类别 (LIKE lanvik.列类别);
ALTER TABLE pg_temp.列类别 ALTER COLUMN 用否 TYPE integer USING 用否::integer;
CREATE TEMP TABLE 列性质 (LIKE lanvik.列性质);
ALTER TABLE pg_temp.列性质 ALTER COLUMN 用否 TYPE integer USING 用否::integer;
CREATE TEMP TABLE 列难度 (LIKE lanvik.列难度);
ALTER TABLE pg_temp.列难度 ALTER COLUMN 用否 TYPE integer USING 用否::integer;
CREATE TEMP TABLE 版本表 (LIKE lanvik.版本表);

-- 列位置
INSERT INTO 列位置 (编号, 名称, 英文名, 排序, 用否, 用户号, 父关联, 父计数, 平计数, 子计数, 释义) VALUES ('1', '全国', 'Nationwide', 10, 1, 'Qor', '', 0, 0, 7, '全国通用，不限地区');
INSERT INTO 列位置 (编号, 名称, 英文名, 排序, 用否, 用户号, 父关联, 父计数, 平计数, 子计数, 释义) VALUES ('11', '华北', 'North China', 20, 1, 'Qor', '1', 1, 6, 5, '华北地区');
INSERT INTO 列位置 (编号, 名称, 英文名, 排序, 用否, 用户号, 父关联, 父计数, 平计数, 子计数, 释义) VALUES ('1101', '北京', 'Beijing', 30, 1, 'Qor', '11', 2, 4, 0, '华北·北京');
INSERT INTO 列位置 (编号, 名称, 英文名, 排序, 用否, 用户号, 父关联, 父计数, 平计数, 子计数, 释义) VALUES ('1102', '天津', 'Tianjin', 40, 1, 'Qor', '11', 2, 4, 0, '华北·天津');
INSERT INTO 列位置 (编号, 名称, 英文名, 排序, 用否, 用户号, 父关联, 父计数, 平计数, 子计数, 释义) VALUES ('1103', '河北', 'Hebei', 50, 1, 'Qor', '11', 2, 4, 0, '华北·河北');
INSERT INTO 列位置 (编号, 名称, 英文名, 排序, 用否, 用户号, 父关联, 父计数, 平计数, 子计数, 释义) VALUES ('1104', '山西', 'Shanxi', 60, 1, 'Qor', '11', 2, 4, 0, '华北·山西');
INSERT INTO 列位置 (编号, 名称, 英文名, 排序, 用否, 用户号, 父关联, 父计数, 平计数, 子计数, 释义) VALUES ('1105', '内蒙古', 'Inner Mongolia', 70, 1, 'Qor', '11', 2, 4, 0, '华北·内蒙古');
INSERT INTO 列位置 (编号, 名称, 英文名, 排序, 用否, 用户号, 父关联, 父计数, 平计数, 子计数, 释义) VALUES ('12', '东北', 'Northeast China', 80, 1, 'Qor', '1', 1, 6, 3, '东北地区');
INSERT INTO 列位置 (编号, 名称, 英文名, 排序, 用否, 用户号, 父关联, 父计数, 平计数, 子计数, 释义) VALUES ('1201', '辽宁', 'Liaoning', 90, 1, 'Qor', '12', 2, 2, 0, '东北·辽宁');
INSERT INTO 列位置 (编号, 名称, 英文名, 排序, 用否, 用户号, 父关联, 父计数, 平计数, 子计数, 释义) VALUES ('1202', '吉林', 'Jilin', 100, 1, 'Qor', '12', 2, 2, 0, '东北·吉林');
INSERT INTO 列位置 (编号, 名称, 英文名, 排序, 用否, 用户号, 父关联, 父计数, 平计数, 子计数, 释义) VALUES ('1203', '黑龙江', 'Heilongjiang', 110, 1, 'Qor', '12', 2, 2, 0, '东北·黑龙江');
INSERT INTO 列位置 (编号, 名称, 英文名, 排序, 用否, 用户号, 父关联, 父计数, 平计数, 子计数, 释义) VALUES ('13', '华东', 'East China', 120, 1, 'Qor', '1', 1, 6, 7, '华东地区');
INSERT INTO 列位置 (编号, 名称, 英文名, 排序, 用否, 用户号, 父关联, 父计数, 平计数, 子计数, 释义) VALUES ('1301', '上海', 'Shanghai', 130, 1, 'Qor', '13', 2, 6, 0, '华东·上海');
INSERT INTO 列位置 (编号, 名称, 英文名, 排序, 用否, 用户号, 父关联, 父计数, 平计数, 子计数, 释义) VALUES ('1302', '江苏', 'Jiangsu', 140, 1, 'Qor', '13', 2, 6, 0, '华东·江苏');
INSERT INTO 列位置 (编号, 名称, 英文名, 排序, 用否, 用户号, 父关联, 父计数, 平计数, 子计数, 释义) VALUES ('1303', '浙江', 'Zhejiang', 150, 1, 'Qor', '13', 2, 6, 0, '华东·浙江');
INSERT INTO 列位置 (编号, 名称, 英文名, 排序, 用否, 用户号, 父关联, 父计数, 平计数, 子计数, 释义) VALUES ('1304', '安徽', 'Anhui', 160, 1, 'Qor', '13', 2, 6, 0, '华东·安徽');
INSERT INTO 列位置 (编号, 名称, 英文名, 排序, 用否, 用户号, 父关联, 父计数, 平计数, 子计数, 释义) VALUES ('1305', '福建', 'Fujian', 170, 1, 'Qor', '13', 2, 6, 0, '华东·福建');
INSERT INTO 列位置 (编号, 名称, 英文名, 排序, 用否, 用户号, 父关联, 父计数, 平计数, 子计数, 释义) VALUES ('1306', '江西', 'Jiangxi', 180, 1, 'Qor', '13', 2, 6, 0, '华东·江西');
INSERT INTO 列位置 (编号, 名称, 英文名, 排序, 用否, 用户号, 父关联, 父计数, 平计数, 子计数, 释义) VALUES ('1307', '山东', 'Shandong', 190, 1, 'Qor', '13', 2, 6, 0, '华东·山东');
INSERT INTO 列位置 (编号, 名称, 英文名, 排序, 用否, 用户号, 父关联, 父计数, 平计数, 子计数, 释义) VALUES ('14', '华中', 'Central China', 200, 1, 'Qor', '1', 1, 6, 3, '华中地区');
INSERT INTO 列位置 (编号, 名称, 英文名, 排序, 用否, 用户号, 父关联, 父计数, 平计数, 子计数, 释义) VALUES ('1401', '河南', 'Henan', 210, 1, 'Qor', '14', 2, 2, 0, '华中·河南');
INSERT INTO 列位置 (编号, 名称, 英文名, 排序, 用否, 用户号, 父关联, 父计数, 平计数, 子计数, 释义) VALUES ('1402', '湖北', 'Hubei', 220, 1, 'Qor', '14', 2, 2, 0, '华中·湖北');
INSERT INTO 列位置 (编号, 名称, 英文名, 排序, 用否, 用户号, 父关联, 父计数, 平计数, 子计数, 释义) VALUES ('1403', '湖南', 'Hunan', 230, 1, 'Qor', '14', 2, 2, 0, '华中·湖南');
INSERT INTO 列位置 (编号, 名称, 英文名, 排序, 用否, 用户号, 父关联, 父计数, 平计数, 子计数, 释义) VALUES ('15', '华南', 'South China', 240, 1, 'Qor', '1', 1, 6, 3, '华南地区');
INSERT INTO 列位置 (编号, 名称, 英文名, 排序, 用否, 用户号, 父关联, 父计数, 平计数, 子计数, 释义) VALUES ('1501', '广东', 'Guangdong', 250, 1, 'Qor', '15', 2, 2, 0, '华南·广东');
INSERT INTO 列位置 (编号, 名称, 英文名, 排序, 用否, 用户号, 父关联, 父计数, 平计数, 子计数, 释义) VALUES ('1502', '广西', 'Guangxi', 260, 1, 'Qor', '15', 2, 2, 0, '华南·广西');
INSERT INTO 列位置 (编号, 名称, 英文名, 排序, 用否, 用户号, 父关联, 父计数, 平计数, 子计数, 释义) VALUES ('1503', '海南', 'Hainan', 270, 1, 'Qor', '15', 2, 2, 0, '华南·海南');
INSERT INTO 列位置 (编号, 名称, 英文名, 排序, 用否, 用户号, 父关联, 父计数, 平计数, 子计数, 释义) VALUES ('16', '西南', 'Southwest China', 280, 1, 'Qor', '1', 1, 6, 5, '西南地区');
INSERT INTO 列位置 (编号, 名称, 英文名, 排序, 用否, 用户号, 父关联, 父计数, 平计数, 子计数, 释义) VALUES ('1601', '重庆', 'Chongqing', 290, 1, 'Qor', '16', 2, 4, 0, '西南·重庆');
INSERT INTO 列位置 (编号, 名称, 英文名, 排序, 用否, 用户号, 父关联, 父计数, 平计数, 子计数, 释义) VALUES ('1602', '四川', 'Sichuan', 300, 1, 'Qor', '16', 2, 4, 0, '西南·四川');
INSERT INTO 列位置 (编号, 名称, 英文名, 排序, 用否, 用户号, 父关联, 父计数, 平计数, 子计数, 释义) VALUES ('1603', '贵州', 'Guizhou', 310, 1, 'Qor', '16', 2, 4, 0, '西南·贵州');
INSERT INTO 列位置 (编号, 名称, 英文名, 排序, 用否, 用户号, 父关联, 父计数, 平计数, 子计数, 释义) VALUES ('1604', '云南', 'Yunnan', 320, 1, 'Qor', '16', 2, 4, 0, '西南·云南');
INSERT INTO 列位置 (编号, 名称, 英文名, 排序, 用否, 用户号, 父关联, 父计数, 平计数, 子计数, 释义) VALUES ('1605', '西藏', 'Tibet', 330, 1, 'Qor', '16', 2, 4, 0, '西南·西藏');
INSERT INTO 列位置 (编号, 名称, 英文名, 排序, 用否, 用户号, 父关联, 父计数, 平计数, 子计数, 释义) VALUES ('17', '西北', 'Northwest China', 340, 1, 'Qor', '1', 1, 6, 5, '西北地区');
INSERT INTO 列位置 (编号, 名称, 英文名, 排序, 用否, 用户号, 父关联, 父计数, 平计数, 子计数, 释义) VALUES ('1701', '陕西', 'Shaanxi', 350, 1, 'Qor', '17', 2, 4, 0, '西北·陕西');
INSERT INTO 列位置 (编号, 名称, 英文名, 排序, 用否, 用户号, 父关联, 父计数, 平计数, 子计数, 释义) VALUES ('1702', '甘肃', 'Gansu', 360, 1, 'Qor', '17', 2, 4, 0, '西北·甘肃');
INSERT INTO 列位置 (编号, 名称, 英文名, 排序, 用否, 用户号, 父关联, 父计数, 平计数, 子计数, 释义) VALUES ('1703', '青海', 'Qinghai', 370, 1, 'Qor', '17', 2, 4, 0, '西北·青海');
INSERT INTO 列位置 (编号, 名称, 英文名, 排序, 用否, 用户号, 父关联, 父计数, 平计数, 子计数, 释义) VALUES ('1704', '宁夏', 'Ningxia', 380, 1, 'Qor', '17', 2, 4, 0, '西北·宁夏');
INSERT INTO 列位置 (编号, 名称, 英文名, 排序, 用否, 用户号, 父关联, 父计数, 平计数, 子计数, 释义) VALUES ('1705', '新疆', 'Xinjiang', 390, 1, 'Qor', '17', 2, 4, 0, '西北·新疆');

-- 列阶段
INSERT INTO 列阶段 (编号, 名称, 英文名, 排序, 用否, 用户号, 父关联, 父计数, 平计数, 子计数, 释义) VALUES ('1', '基础学习', 'Foundation study', 10, 1, 'Qor', '', 0, 2, 3, '通读教材，掌握基本概念与规定');
INSERT INTO 列阶段 (编号, 名称, 英文名, 排序, 用否, 用户号, 父关联, 父计数, 平计数, 子计数, 释义) VALUES ('11', '教材通读', 'Textbook reading', 20, 1, 'Qor', '1', 1, 2, 0, '逐章阅读，理解知识要点');
INSERT INTO 列阶段 (编号, 名称, 英文名, 排序, 用否, 用户号, 父关联, 父计数, 平计数, 子计数, 释义) VALUES ('12', '章节练习', 'Chapter exercises', 30, 1, 'Qor', '1', 1, 2, 0, '按章节做题，巩固所学');
INSERT INTO 列阶段 (编号, 名称, 英文名, 排序, 用否, 用户号, 父关联, 父计数, 平计数, 子计数, 释义) VALUES ('13', '知识点梳理', 'Key points review', 40, 1, 'Qor', '1', 1, 2, 0, '归纳重点、难点和易混点');
INSERT INTO 列阶段 (编号, 名称, 英文名, 排序, 用否, 用户号, 父关联, 父计数, 平计数, 子计数, 释义) VALUES ('2', '强化练习', 'Intensive practice', 50, 1, 'Qor', '', 0, 2, 3, '大量练习，提高熟练度');
INSERT INTO 列阶段 (编号, 名称, 英文名, 排序, 用否, 用户号, 父关联, 父计数, 平计数, 子计数, 释义) VALUES ('21', '专项训练', 'Topic drills', 60, 1, 'Qor', '2', 1, 2, 0, '针对计算、识图等题型专项训练');
INSERT INTO 列阶段 (编号, 名称, 英文名, 排序, 用否, 用户号, 父关联, 父计数, 平计数, 子计数, 释义) VALUES ('22', '错题巩固', 'Error review', 70, 1, 'Qor', '2', 1, 2, 0, '回顾错题，查漏补缺');
INSERT INTO 列阶段 (编号, 名称, 英文名, 排序, 用否, 用户号, 父关联, 父计数, 平计数, 子计数, 释义) VALUES ('23', '综合练习', 'Mixed practice', 80, 1, 'Qor', '2', 1, 2, 0, '多章节混合练习');
INSERT INTO 列阶段 (编号, 名称, 英文名, 排序, 用否, 用户号, 父关联, 父计数, 平计数, 子计数, 释义) VALUES ('3', '模拟冲刺', 'Mock exam sprint', 90, 1, 'Qor', '', 0, 2, 3, '按考试要求模拟，考前冲刺');
INSERT INTO 列阶段 (编号, 名称, 英文名, 排序, 用否, 用户号, 父关联, 父计数, 平计数, 子计数, 释义) VALUES ('31', '模拟考试', 'Mock exams', 100, 1, 'Qor', '3', 1, 2, 0, '限时完成整套模拟试卷');
INSERT INTO 列阶段 (编号, 名称, 英文名, 排序, 用否, 用户号, 父关联, 父计数, 平计数, 子计数, 释义) VALUES ('32', '考前冲刺', 'Final review', 110, 1, 'Qor', '3', 1, 2, 0, '考前重点回顾与易错题强化');
INSERT INTO 列阶段 (编号, 名称, 英文名, 排序, 用否, 用户号, 父关联, 父计数, 平计数, 子计数, 释义) VALUES ('33', '实操要点', 'Practical essentials', 120, 1, 'Qor', '3', 1, 2, 0, '实际操作考试的步骤与安全要点');

-- 列类别
INSERT INTO 列类别 (编号, 名称, 英文名, 排序, 用否, 用户号, 父关联, 父计数, 平计数, 子计数, 释义) VALUES ('1', '特种作业', 'Special operations', 10, 1, 'Qor', '', 0, 0, 4, '特种作业人员安全技术培训考核');
INSERT INTO 列类别 (编号, 名称, 英文名, 排序, 用否, 用户号, 父关联, 父计数, 平计数, 子计数, 释义) VALUES ('11', '电工作业', 'Electrical work', 20, 1, 'Qor', '1', 1, 3, 6, '对电气设备进行运行、维护、安装、检修、改造、施工、调试等作业');
INSERT INTO 列类别 (编号, 名称, 英文名, 排序, 用否, 用户号, 父关联, 父计数, 平计数, 子计数, 释义) VALUES ('1101', '高压电工作业', 'High-voltage electrical work', 30, 1, 'Qor', '11', 2, 5, 0, '对1千伏及以上的高压电气设备进行运行、维护、安装、检修等作业');
INSERT INTO 列类别 (编号, 名称, 英文名, 排序, 用否, 用户号, 父关联, 父计数, 平计数, 子计数, 释义) VALUES ('1102', '低压电工作业', 'Low-voltage electrical work', 40, 1, 'Qor', '11', 2, 5, 12, '对1千伏以下的低压电气设备进行安装、调试、运行操作、维护、检修等作业');
INSERT INTO 列类别 (编号, 名称, 英文名, 排序, 用否, 用户号, 父关联, 父计数, 平计数, 子计数, 释义) VALUES ('110201', '安全生产法规与管理', 'Laws and safety management', 50, 1, 'Qor', '1102', 3, 11, 0, '低压电工作业·安全生产法规与管理');
INSERT INTO 列类别 (编号, 名称, 英文名, 排序, 用否, 用户号, 父关联, 父计数, 平计数, 子计数, 释义) VALUES ('110202', '电工基础知识', 'Electrical fundamentals', 60, 1, 'Qor', '1102', 3, 11, 0, '低压电工作业·电工基础知识');
INSERT INTO 列类别 (编号, 名称, 英文名, 排序, 用否, 用户号, 父关联, 父计数, 平计数, 子计数, 释义) VALUES ('110203', '电工仪表与测量', 'Instruments and measurement', 70, 1, 'Qor', '1102', 3, 11, 0, '低压电工作业·电工仪表与测量');
INSERT INTO 列类别 (编号, 名称, 英文名, 排序, 用否, 用户号, 父关联, 父计数, 平计数, 子计数, 释义) VALUES ('110204', '安全用具与安全标志', 'Safety tools and signs', 80, 1, 'Qor', '1102', 3, 11, 0, '低压电工作业·安全用具与安全标志');
INSERT INTO 列类别 (编号, 名称, 英文名, 排序, 用否, 用户号, 父关联, 父计数, 平计数, 子计数, 释义) VALUES ('110205', '触电危害与现场救护', 'Electric shock and first aid', 90, 1, 'Qor', '1102', 3, 11, 0, '低压电工作业·触电危害与现场救护');
INSERT INTO 列类别 (编号, 名称, 英文名, 排序, 用否, 用户号, 父关联, 父计数, 平计数, 子计数, 释义) VALUES ('110206', '防雷与防静电', 'Lightning and static protection', 100, 1, 'Qor', '1102', 3, 11, 0, '低压电工作业·防雷与防静电');
INSERT INTO 列类别 (编号, 名称, 英文名, 排序, 用否, 用户号, 父关联, 父计数, 平计数, 子计数, 释义) VALUES ('110207', '电气防火与防爆', 'Electrical fire and explosion prevention', 110, 1, 'Qor', '1102', 3, 11, 0, '低压电工作业·电气防火与防爆');
INSERT INTO 列类别 (编号, 名称, 英文名, 排序, 用否, 用户号, 父关联, 父计数, 平计数, 子计数, 释义) VALUES ('110208', '低压电器', 'Low-voltage apparatus', 120, 1, 'Qor', '1102', 3, 11, 0, '低压电工作业·低压电器');
INSERT INTO 列类别 (编号, 名称, 英文名, 排序, 用否, 用户号, 父关联, 父计数, 平计数, 子计数, 释义) VALUES ('110209', '异步电动机', 'Induction motors', 130, 1, 'Qor', '1102', 3, 11, 0, '低压电工作业·异步电动机');
INSERT INTO 列类别 (编号, 名称, 英文名, 排序, 用否, 用户号, 父关联, 父计数, 平计数, 子计数, 释义) VALUES ('110210', '照明电路', 'Lighting circuits', 140, 1, 'Qor', '1102', 3, 11, 0, '低压电工作业·照明电路');
INSERT INTO 列类别 (编号, 名称, 英文名, 排序, 用否, 用户号, 父关联, 父计数, 平计数, 子计数, 释义) VALUES ('110211', '电力线路', 'Power lines and wiring', 150, 1, 'Qor', '1102', 3, 11, 0, '低压电工作业·电力线路');
INSERT INTO 列类别 (编号, 名称, 英文名, 排序, 用否, 用户号, 父关联, 父计数, 平计数, 子计数, 释义) VALUES ('110212', '接地与电击防护', 'Earthing and shock protection', 160, 1, 'Qor', '1102', 3, 11, 0, '低压电工作业·接地与电击防护');
INSERT INTO 列类别 (编号, 名称, 英文名, 排序, 用否, 用户号, 父关联, 父计数, 平计数, 子计数, 释义) VALUES ('1103', '防爆电气作业', 'Explosion-proof electrical work', 170, 1, 'Qor', '11', 2, 5, 0, '爆炸危险场所电气设备的安装、检修、维护');
INSERT INTO 列类别 (编号, 名称, 英文名, 排序, 用否, 用户号, 父关联, 父计数, 平计数, 子计数, 释义) VALUES ('1104', '电力电缆作业', 'Power cable work', 180, 1, 'Qor', '11', 2, 5, 0, '电力电缆线路的施工、运行、检修和试验');
INSERT INTO 列类别 (编号, 名称, 英文名, 排序, 用否, 用户号, 父关联, 父计数, 平计数, 子计数, 释义) VALUES ('1105', '继电保护作业', 'Relay protection work', 190, 1, 'Qor', '11', 2, 5, 0, '继电保护及自动装置的安装、调试、检修');
INSERT INTO 列类别 (编号, 名称, 英文名, 排序, 用否, 用户号, 父关联, 父计数, 平计数, 子计数, 释义) VALUES ('1106', '电气试验作业', 'Electrical testing work', 200, 1, 'Qor', '11', 2, 5, 0, '电气设备的交接试验和预防性试验');
INSERT INTO 列类别 (编号, 名称, 英文名, 排序, 用否, 用户号, 父关联, 父计数, 平计数, 子计数, 释义) VALUES ('12', '焊接与热切割作业', 'Welding and thermal cutting', 210, 1, 'Qor', '1', 1, 3, 3, '焊接与热切割作业');
INSERT INTO 列类别 (编号, 名称, 英文名, 排序, 用否, 用户号, 父关联, 父计数, 平计数, 子计数, 释义) VALUES ('1201', '熔化焊接与热切割作业', 'Fusion welding and thermal cutting', 220, 1, 'Qor', '12', 2, 2, 0, '熔化焊接与热切割');
INSERT INTO 列类别 (编号, 名称, 英文名, 排序, 用否, 用户号, 父关联, 父计数, 平计数, 子计数, 释义) VALUES ('1202', '压力焊作业', 'Pressure welding', 230, 1, 'Qor', '12', 2, 2, 0, '压力焊');
INSERT INTO 列类别 (编号, 名称, 英文名, 排序, 用否, 用户号, 父关联, 父计数, 平计数, 子计数, 释义) VALUES ('1203', '钎焊作业', 'Brazing and soldering', 240, 1, 'Qor', '12', 2, 2, 0, '钎焊');
INSERT INTO 列类别 (编号, 名称, 英文名, 排序, 用否, 用户号, 父关联, 父计数, 平计数, 子计数, 释义) VALUES ('13', '高处作业', 'Work at height', 250, 1, 'Qor', '1', 1, 3, 2, '高处作业');
INSERT INTO 列类别 (编号, 名称, 英文名, 排序, 用否, 用户号, 父关联, 父计数, 平计数, 子计数, 释义) VALUES ('1301', '登高架设作业', 'Scaffolding erection', 260, 1, 'Qor', '13', 2, 1, 0, '登高架设');
INSERT INTO 列类别 (编号, 名称, 英文名, 排序, 用否, 用户号, 父关联, 父计数, 平计数, 子计数, 释义) VALUES ('1302', '高处安装、维护、拆除作业', 'Installation and maintenance at height', 270, 1, 'Qor', '13', 2, 1, 0, '高处安装、维护、拆除');
INSERT INTO 列类别 (编号, 名称, 英文名, 排序, 用否, 用户号, 父关联, 父计数, 平计数, 子计数, 释义) VALUES ('14', '制冷与空调作业', 'Refrigeration and air conditioning', 280, 1, 'Qor', '1', 1, 3, 2, '制冷与空调作业');
INSERT INTO 列类别 (编号, 名称, 英文名, 排序, 用否, 用户号, 父关联, 父计数, 平计数, 子计数, 释义) VALUES ('1401', '制冷与空调设备运行操作作业', 'Refrigeration equipment operation', 290, 1, 'Qor', '14', 2, 1, 0, '制冷与空调设备运行操作');
INSERT INTO 列类别 (编号, 名称, 英文名, 排序, 用否, 用户号, 父关联, 父计数, 平计数, 子计数, 释义) VALUES ('1402', '制冷与空调设备安装修理作业', 'Refrigeration equipment installation and repair', 300, 1, 'Qor', '14', 2, 1, 0, '制冷与空调设备安装修理');

-- 列性质
INSERT INTO 列性质 (编号, 名称, 英文名, 排序, 用否, 用户号, 父关联, 父计数, 平计数, 子计数, 得分, 释义) VALUES ('0', '知识题', 'Knowledge item', 0, 1, 'Qor', '', 0, 15, 0, 0.5, '学习内容，只有选项E“已经学会”，答案E');
INSERT INTO 列性质 (编号, 名称, 英文名, 排序, 用否, 用户号, 父关联, 父计数, 平计数, 子计数, 得分, 释义) VALUES ('1', '判断题', 'True/false', 10, 1, 'Qor', '', 0, 15, 0, 1.0, '选项A正确、B错误，答案A或B');
INSERT INTO 列性质 (编号, 名称, 英文名, 排序, 用否, 用户号, 父关联, 父计数, 平计数, 子计数, 得分, 释义) VALUES ('2', '单选题', 'Single choice', 20, 1, 'Qor', '', 0, 15, 0, 1.0, '五个选项A～E，答案为其中一个字母');
INSERT INTO 列性质 (编号, 名称, 英文名, 排序, 用否, 用户号, 父关联, 父计数, 平计数, 子计数, 得分, 释义) VALUES ('3', '单选题(四选一)', 'Single choice, 4 options', 30, 1, 'Qor', '', 0, 15, 0, 1.0, '四个选项A～D，答案为其中一个字母');
INSERT INTO 列性质 (编号, 名称, 英文名, 排序, 用否, 用户号, 父关联, 父计数, 平计数, 子计数, 得分, 释义) VALUES ('4', '单选题(识图)', 'Single choice with figure', 40, 1, 'Qor', '', 0, 15, 0, 1.0, '识图单选，五个选项A～E');
INSERT INTO 列性质 (编号, 名称, 英文名, 排序, 用否, 用户号, 父关联, 父计数, 平计数, 子计数, 得分, 释义) VALUES ('5', '单选题(识图四选一)', 'Single choice with figure, 4 options', 50, 1, 'Qor', '', 0, 15, 0, 1.0, '识图单选，四个选项A～D');
INSERT INTO 列性质 (编号, 名称, 英文名, 排序, 用否, 用户号, 父关联, 父计数, 平计数, 子计数, 得分, 释义) VALUES ('6', '单选题(计算)', 'Single choice calculation', 60, 1, 'Qor', '', 0, 15, 0, 1.0, '计算单选，五个选项A～E');
INSERT INTO 列性质 (编号, 名称, 英文名, 排序, 用否, 用户号, 父关联, 父计数, 平计数, 子计数, 得分, 释义) VALUES ('7', '单选题(计算四选一)', 'Single choice calculation, 4 options', 70, 1, 'Qor', '', 0, 15, 0, 1.0, '计算单选，四个选项A～D');
INSERT INTO 列性质 (编号, 名称, 英文名, 排序, 用否, 用户号, 父关联, 父计数, 平计数, 子计数, 得分, 释义) VALUES ('8', '多选题', 'Multiple choice', 80, 1, 'Qor', '', 0, 15, 0, 2.0, '五个选项A～E，答案为二至五个字母，按字母顺序');
INSERT INTO 列性质 (编号, 名称, 英文名, 排序, 用否, 用户号, 父关联, 父计数, 平计数, 子计数, 得分, 释义) VALUES ('9', '多选题(四选项)', 'Multiple choice, 4 options', 90, 1, 'Qor', '', 0, 15, 0, 2.0, '四个选项A～D，答案为二至四个字母，按字母顺序');
INSERT INTO 列性质 (编号, 名称, 英文名, 排序, 用否, 用户号, 父关联, 父计数, 平计数, 子计数, 得分, 释义) VALUES ('10', '多选题(识图)', 'Multiple choice with figure', 100, 1, 'Qor', '', 0, 15, 0, 2.0, '识图多选，五个选项A～E');
INSERT INTO 列性质 (编号, 名称, 英文名, 排序, 用否, 用户号, 父关联, 父计数, 平计数, 子计数, 得分, 释义) VALUES ('11', '多选题(识图四选项)', 'Multiple choice with figure, 4 options', 110, 1, 'Qor', '', 0, 15, 0, 2.0, '识图多选，四个选项A～D');
INSERT INTO 列性质 (编号, 名称, 英文名, 排序, 用否, 用户号, 父关联, 父计数, 平计数, 子计数, 得分, 释义) VALUES ('12', '多选题(案例)', 'Multiple choice case study', 120, 1, 'Qor', '', 0, 15, 0, 2.0, '案例分析多选，五个选项A～E');
INSERT INTO 列性质 (编号, 名称, 英文名, 排序, 用否, 用户号, 父关联, 父计数, 平计数, 子计数, 得分, 释义) VALUES ('13', '多选题(案例四选项)', 'Multiple choice case study, 4 options', 130, 1, 'Qor', '', 0, 15, 0, 2.0, '案例分析多选，四个选项A～D');
INSERT INTO 列性质 (编号, 名称, 英文名, 排序, 用否, 用户号, 父关联, 父计数, 平计数, 子计数, 得分, 释义) VALUES ('14', '填空题', 'Fill in the blank', 140, 1, 'Qor', '', 0, 15, 0, 2.0, '无选项，答案为文字');
INSERT INTO 列性质 (编号, 名称, 英文名, 排序, 用否, 用户号, 父关联, 父计数, 平计数, 子计数, 得分, 释义) VALUES ('15', '解答题', 'Worked answer', 150, 1, 'Qor', '', 0, 15, 0, 5.0, '无选项，答案为解答过程与结果');

-- 列难度
INSERT INTO 列难度 (编号, 名称, 英文名, 排序, 用否, 用户号, 父关联, 父计数, 平计数, 子计数, 释义) VALUES ('1', '容易', 'Easy', 10, 1, 'Qor', '', 0, 4, 0, '基本概念，记住即可作答');
INSERT INTO 列难度 (编号, 名称, 英文名, 排序, 用否, 用户号, 父关联, 父计数, 平计数, 子计数, 释义) VALUES ('2', '较易', 'Fairly easy', 20, 1, 'Qor', '', 0, 4, 0, '需要简单理解或一步推理');
INSERT INTO 列难度 (编号, 名称, 英文名, 排序, 用否, 用户号, 父关联, 父计数, 平计数, 子计数, 释义) VALUES ('3', '中等', 'Medium', 30, 1, 'Qor', '', 0, 4, 0, '需要理解原理或简单计算');
INSERT INTO 列难度 (编号, 名称, 英文名, 排序, 用否, 用户号, 父关联, 父计数, 平计数, 子计数, 释义) VALUES ('4', '较难', 'Fairly hard', 40, 1, 'Qor', '', 0, 4, 0, '需要综合运用多个知识点');
INSERT INTO 列难度 (编号, 名称, 英文名, 排序, 用否, 用户号, 父关联, 父计数, 平计数, 子计数, 释义) VALUES ('5', '困难', 'Hard', 50, 1, 'Qor', '', 0, 4, 0, '综合分析、多步计算或案例判断');

-- 版本表
INSERT INTO 版本表 (软件ID, 软件名称, 软件显示, 英文名称, 英文显示, 版权人, 下载次数, 新版号, 新版日期, 新版说明, 原版号, 原版日期, 原版说明, SQL数据库, Sql串地址, 链接域名, 链接页面, 升级地址, 备注, 本机分钟, 本机计数, 初用人, 初用日期, 前次人, 前次日期, 本次人, 本次日期, 格式串) VALUES ('QorTiKu100', 'Lanvik综合培训系统', 'Lanvik综合培训系统', 'Lanvik Training', 'Lanvik Training System', 'Lanvik开发组', 0, 1.0, '2026-12-01', '', 1.0, '2026-12-01', '', '', '', 'https://lanvik.cn', 'https://lanvik.cn/help', 'https://lanvik.cn/download', '单机版本地题库，内含基础分类、学习格言和低压电工作业示例试卷。', 0, 0, '单机用户', '2026-12-01', '', '2010-01-01', '', '2010-01-01', '');

INSERT INTO lanvik.列位置 (编号, 名称, 英文名, 排序, 用否, 用户号, 父关联, 父计数, 平计数, 子计数, 释义)
    SELECT 编号, 名称, 英文名, 排序, 用否 <> 0, 用户号, 父关联, 父计数, 平计数, 子计数, 释义 FROM pg_temp.列位置
    ON CONFLICT (编号) DO NOTHING;
INSERT INTO lanvik.列阶段 (编号, 名称, 英文名, 排序, 用否, 用户号, 父关联, 父计数, 平计数, 子计数, 释义)
    SELECT 编号, 名称, 英文名, 排序, 用否 <> 0, 用户号, 父关联, 父计数, 平计数, 子计数, 释义 FROM pg_temp.列阶段
    ON CONFLICT (编号) DO NOTHING;
INSERT INTO lanvik.列类别 (编号, 名称, 英文名, 排序, 用否, 用户号, 父关联, 父计数, 平计数, 子计数, 释义)
    SELECT 编号, 名称, 英文名, 排序, 用否 <> 0, 用户号, 父关联, 父计数, 平计数, 子计数, 释义 FROM pg_temp.列类别
    ON CONFLICT (编号) DO NOTHING;
INSERT INTO lanvik.列性质 (编号, 名称, 英文名, 排序, 用否, 用户号, 父关联, 父计数, 平计数, 子计数, 得分, 释义)
    SELECT 编号, 名称, 英文名, 排序, 用否 <> 0, 用户号, 父关联, 父计数, 平计数, 子计数, 得分, 释义 FROM pg_temp.列性质
    ON CONFLICT (编号) DO NOTHING;
INSERT INTO lanvik.列难度 (编号, 名称, 英文名, 排序, 用否, 用户号, 父关联, 父计数, 平计数, 子计数, 释义)
    SELECT 编号, 名称, 英文名, 排序, 用否 <> 0, 用户号, 父关联, 父计数, 平计数, 子计数, 释义 FROM pg_temp.列难度
    ON CONFLICT (编号) DO NOTHING;

-- On the server the row's 原版号 is the newest program version and 新版号 the version of the
-- base data (readvb6sqlversion reports both); the remark is shown by the server windows.
UPDATE pg_temp.版本表
   SET 备注 = '共享题库服务器：发布与下载试卷、远程用户、网络考试。',
       初用人 = '', 初用日期 = '2010-01-01';
INSERT INTO lanvik.版本表 SELECT * FROM pg_temp.版本表 ON CONFLICT (软件ID) DO NOTHING;

DROP TABLE pg_temp.列位置, pg_temp.列阶段, pg_temp.列类别, pg_temp.列性质, pg_temp.列难度, pg_temp.版本表;

-- The scrambled connection strings and server password, when given.
UPDATE lanvik.版本表 SET SQL数据库 = current_setting('lanvik.sql_primary')
 WHERE 软件ID = 'QorTiKu100' AND coalesce(current_setting('lanvik.sql_primary', true), '') <> '';
UPDATE lanvik.版本表 SET Sql串地址 = current_setting('lanvik.sql_fallback')
 WHERE 软件ID = 'QorTiKu100' AND coalesce(current_setting('lanvik.sql_fallback', true), '') <> '';
UPDATE lanvik.版本表 SET 新版说明 = current_setting('lanvik.server_password')
 WHERE 软件ID = 'QorTiKu100' AND coalesce(current_setting('lanvik.server_password', true), '') <> '';

-- Accounts.
DO $$
DECLARE
    admin_user text := coalesce(nullif(current_setting('lanvik.admin_user', true), ''), 'Qor');
    admin_password text := coalesce(current_setting('lanvik.admin_password', true), '');
BEGIN
    IF admin_password <> '' THEN
        PERFORM lanvik.lanvik_add_user(admin_user, admin_password, 9);
    ELSIF NOT EXISTS (SELECT 1 FROM lanvik.用户表 WHERE 用户号 = admin_user::citext) THEN
        RAISE NOTICE 'lanvik.admin_password is not set: no account %', admin_user;
    END IF;

    -- TEST-ONLY accounts with published passwords, for the throw-away test server.
    IF coalesce(current_setting('lanvik.test_accounts', true), '') IN ('on', 'true', '1') THEN
        PERFORM lanvik.lanvik_add_user('Zur', 'ZurTest9', 9);
        PERFORM lanvik.lanvik_add_user('Gly', 'GlyTest8', 8);
        PERFORM lanvik.lanvik_add_user('ceshi3', 'Ceshi3pw', 3);
        PERFORM lanvik.lanvik_add_user('ceshi6', 'Ceshi6pw', 6);
        UPDATE lanvik.用户表 SET 虚拟金 = 10 WHERE 用户号 = 'ceshi3';
    END IF;
END
$$;
