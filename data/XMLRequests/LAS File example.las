~Version Information
 VERS.                  2.0 : CWLS LOG ASCII STANDARD - VERSION 2.0
 WRAP.                   NO : ONE LINE PER INDEX STEP
~Well Information
#MNEM.UNIT       DATA                  : DESCRIPTION
#---------       ----                  : -----------
@Range
 NULL.           -9999 : NULL VALUE
 WELL.           @Wellname : WELL
 COMP.           : COMPANY
 SRVC.           Morwick : SERVICE COMPANY
~Other Information
# Standard values and the names the users gave them
@StandardValues
~Curve Information
#MNEM.UNIT       : DESCRIPTION
#---------       : -----------
@curves
~A
@values
