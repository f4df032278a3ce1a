/* Scanner of the woflan form of nets. */

%option c++
%option prefix="Woflan"
%option yyclass="vondrel::parser::woflan::yy::Lexer"
%option yylineno
%option noyywrap
%option never-interactive
%option nodefault
%option 8bit
%option warn

%{
#include "parser-woflan-wrapper.h"

using token = vondrel::parser::woflan::yy::BisonParser::token;
%}

%%

 /* A comment needs the line feed that ends it; the line feed itself is left to the blanks. */
"--"[^\n]*/\n  { }

"place"  { return token::KEY_PLACE; }
"trans"  { return token::KEY_TRANSITION; }
"in"     { return token::KEY_IN; }
"out"    { return token::KEY_OUT; }
"init"   { return token::KEY_INIT; }

":"  { return token::COLON; }
";"  { return token::SEMICOLON; }
","  { return token::COMMA; }
"~"  { return token::TILDE; }

[0-9]+        {
                yylval->yt_number = numberText();
                return token::NUMBER;
              }
\"[^"\0]+\"   {
                yylval->yt_str = vondrel::parser::copyText(YYText() + 1, YYLeng() - 2);
                return token::IDENT;
              }

\"[^"\0]*/\0  { /* A NUL byte in a name: the name is dropped, so that the NUL is reported next
                   as the character that starts no token, on its own line. */ }
[ \t\r\n]     { }
.             { LexerError("unexpected lexical token"); }

%%
