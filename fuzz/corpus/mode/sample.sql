
-- Selekt the rows
SELECT naem FROM tabel /* blok */ WHERE x = 'Vlaue';
